// quorvane_certificate_custom: a certificate and key of the user's own,
// checked by the server and uploaded into a new certificate of provider
// "other". A certificate is replaced, never changed.
#pragma once

#include "internal/provider/certificates.h"
#include "internal/provider/models/certificate.h"

namespace internal::provider {

struct CertificateCustomTraits : CertificateCalls {
  static constexpr ObjectOptions kOptions{.noun = certificates::kNoun,
                                          .suffix = "_certificate_custom",
                                          .provider = {.name = "other", .sort = "custom"}};
  using ResourceState = models::CertificateCustom;

  static fw::schema::Schema ResourceSchema();
};

static_assert(lifecycle::ResourceTraits<CertificateCustomTraits>);

// Reads, deletes and imports as every kind does; creates in four steps:
// the server validates the texts, an empty certificate is created (its id
// tracked at once), the texts are uploaded into it, and it is read back.
class CertificateCustomResource final : public ObjectResource<CertificateCustomTraits> {
 public:
  void Create(const fw::Context& ctx, const fw::resource::CreateRequest& req,
              fw::resource::CreateResponse& resp) override;

 private:
  // The validation and the upload of the record's texts, each carried in two
  // temporary files of its own.
  [[nodiscard]] quorvane::error validateCertificate(const models::CertificateCustom& record) const;
  [[nodiscard]] quorvane::error uploadCertificate(std::int64_t id, const models::CertificateCustom& record) const;
};

std::unique_ptr<fw::resource::Resource> NewCertificateCustomResource();

}  // namespace internal::provider
