// quorvane_certificate_letsencrypt: a certificate that the server obtains
// from Let's Encrypt for a set of domain names, by HTTP or DNS challenge. A
// certificate is replaced, never changed; the provider process requests one
// at a time.
#pragma once

#include "internal/provider/certificates.h"
#include "internal/provider/models/certificate.h"

namespace internal::provider {

struct CertificateLetsencryptKind : CertificateCalls {
  static constexpr KindNames kNames{.noun = certificates::kNoun, .suffix = "_certificate_letsencrypt"};
  static constexpr ProviderOnly kProvider{.provider = "letsencrypt", .sort = "letsencrypt"};
  static constexpr bool kGoneOnStatus404 = true;
  static constexpr auto kCreateLock = &QuorvaneProviderData::CertificateMutex;
  using State = models::CertificateLetsencrypt;

  static fw::schema::Schema ResourceSchema();
};

using CertificateLetsencryptResource = ObjectResource<CertificateLetsencryptKind>;

std::unique_ptr<fw::resource::Resource> NewCertificateLetsencryptResource();

}  // namespace internal::provider
