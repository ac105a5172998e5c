// The certificate components. One route holds certificates of both
// suppliers, and each resource keeps to its own; a certificate is replaced,
// never changed.
// - quorvane_certificate_custom: a certificate and key of the user's own,
//   checked by the server and uploaded into a new certificate of supplier
//   "other".
// - quorvane_certificate_letsencrypt: a certificate that the server obtains
//   from Let's Encrypt for a set of domain names, by HTTP or DNS challenge;
//   the provider process requests one at a time.
// - quorvane_certificate and quorvane_certificates: one certificate of
//   either supplier by its id, and all of them, with the whole meta object as
//   a sensitive map (it may hold the key text and the DNS credentials).
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/certificate.h"

namespace internal::provider {

// The operations of every certificate kind.
struct CertificateOperations {
  static constexpr auto kService = &quorvane::APIClient::CertificatesAPI;
  using Create = quorvane::ApiCreateCertificateRequest;
  using Read = quorvane::ApiGetCertificateRequest;
  using List = quorvane::ApiGetCertificatesRequest;
  using Delete = quorvane::ApiDeleteCertificateRequest;
};

namespace certificates {

inline constexpr std::string_view kNoun = "certificate";

}  // namespace certificates

struct CertificateCustomTraits : CertificateOperations {
  static constexpr ObjectOptions kOptions{
      .noun = certificates::kNoun, .suffix = "_certificate_custom", .supplier = {.name = "other", .sort = "custom"}};
  using ResourceState = models::CertificateCustom;

  static fw::schema::Schema ResourceSchema();
};

static_assert(lifecycle::ResourceTraits<CertificateCustomTraits>);

// Reads, deletes and imports as every kind does; creates in four steps:
// the server validates the texts, an empty certificate is created (its id
// tracked at once), the texts are uploaded into it, and it is read back. An
// update that adopts a key after an import has the server validate the pair
// first.
class CertificateCustomResource final : public ObjectResource<CertificateCustomTraits> {
 public:
  void Create(const fw::Context& ctx, const fw::resource::CreateRequest& req,
              fw::resource::CreateResponse& resp) override;
  void Update(const fw::Context& ctx, const fw::resource::UpdateRequest& req,
              fw::resource::UpdateResponse& resp) override;

 private:
  // The validation and the upload of the record's texts, each carried in two
  // temporary files of its own.
  [[nodiscard]] quorvane::error validateCertificate(const models::CertificateCustom& record) const;
  [[nodiscard]] quorvane::error uploadCertificate(std::int64_t id, const models::CertificateCustom& record) const;
};

struct CertificateLetsencryptTraits : CertificateOperations {
  static constexpr ObjectOptions kOptions{.noun = certificates::kNoun,
                                          .suffix = "_certificate_letsencrypt",
                                          .supplier = {.name = "letsencrypt", .sort = "letsencrypt"},
                                          .goneOnStatus404 = true,
                                          .createLock = &QuorvaneProviderData::CertificateMutex};
  using ResourceState = models::CertificateLetsencrypt;

  static fw::schema::Schema ResourceSchema();
};

static_assert(lifecycle::ResourceTraits<CertificateLetsencryptTraits>);

using CertificateLetsencryptResource = ObjectResource<CertificateLetsencryptTraits>;

struct CertificateTraits : CertificateOperations {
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

std::unique_ptr<fw::resource::Resource> NewCertificateCustomResource();
std::unique_ptr<fw::resource::Resource> NewCertificateLetsencryptResource();
std::unique_ptr<fw::datasource::DataSource> NewCertificateDataSource();
std::unique_ptr<fw::datasource::DataSource> NewCertificatesDataSource();

}  // namespace internal::provider
