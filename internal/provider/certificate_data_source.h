// quorvane_certificate and quorvane_certificates: one certificate of either
// provider by its id, and all of them, with the whole meta object as a
// sensitive map (it may hold the key text and the DNS credentials).
#pragma once

#include "internal/provider/certificates.h"
#include "internal/provider/models/certificate.h"

namespace internal::provider {

struct CertificateKind : CertificateCalls {
  static constexpr KindNames kNames{
      .noun = certificates::kNoun, .nouns = "certificates", .suffix = "_certificate", .listSuffix = "_certificates"};
  using State = models::Certificate;
  using ListState = models::Certificates;

  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

using CertificateDataSource = ObjectDataSource<CertificateKind>;
using CertificatesDataSource = ListDataSource<CertificateKind>;

std::unique_ptr<fw::datasource::DataSource> NewCertificateDataSource();
std::unique_ptr<fw::datasource::DataSource> NewCertificatesDataSource();

}  // namespace internal::provider
