// quorvane_certificate and quorvane_certificates: one certificate of either
// provider by its id, and all of them, with the whole meta object as a
// sensitive map (it may hold the key text and the DNS credentials).
#pragma once

#include "internal/provider/certificates.h"
#include "internal/provider/models/certificate.h"

namespace internal::provider {

struct CertificateTraits : CertificateCalls {
  static constexpr ObjectOptions kOptions{
      .noun = certificates::kNoun, .nouns = "certificates", .suffix = "_certificate", .listSuffix = "_certificates"};
  using DataSourceState = models::Certificate;
  using ListState = models::Certificates;

  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

static_assert(lifecycle::DataSourceTraits<CertificateTraits> && lifecycle::ListTraits<CertificateTraits>);

using CertificateDataSource = ObjectDataSource<CertificateTraits>;
using CertificatesDataSource = ListDataSource<CertificateTraits>;

std::unique_ptr<fw::datasource::DataSource> NewCertificateDataSource();
std::unique_ptr<fw::datasource::DataSource> NewCertificatesDataSource();

}  // namespace internal::provider
