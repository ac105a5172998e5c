// quorvane_certificate_letsencrypt: a certificate that the server obtains
// from Let's Encrypt for a set of domain names, by HTTP or DNS challenge. A
// certificate is replaced, never changed; the provider process requests one
// at a time.
#pragma once

#include "internal/provider/certificates.h"
#include "internal/provider/models/certificate.h"

namespace internal::provider {

struct CertificateLetsencryptTraits : CertificateCalls {
  static constexpr ObjectOptions kOptions{.noun = certificates::kNoun,
                                          .suffix = "_certificate_letsencrypt",
                                          .provider = {.name = "letsencrypt", .sort = "letsencrypt"},
                                          .goneOnStatus404 = true,
                                          .createLock = &QuorvaneProviderData::CertificateMutex};
  using ResourceState = models::CertificateLetsencrypt;

  static fw::schema::Schema ResourceSchema();
};

static_assert(lifecycle::ResourceTraits<CertificateLetsencryptTraits>);

using CertificateLetsencryptResource = ObjectResource<CertificateLetsencryptTraits>;

std::unique_ptr<fw::resource::Resource> NewCertificateLetsencryptResource();

}  // namespace internal::provider
