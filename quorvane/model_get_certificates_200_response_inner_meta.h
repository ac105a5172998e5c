// The meta object of a certificate and of the certificate create body.
#pragma once

#include <cstdint>
#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

// Serves both certificate replies and the create body, with all nine members optional so that one
// type fits either direction.
struct GetCertificates200ResponseInnerMeta {
// The rows express no link between members: dns_challenge can be true while dns_provider is
// absent, so code that needs both has to test for both. The letsencrypt_certificate member is a
// free-form Object with no record of its own.
#define QUORVANE_MEMBERS(X)                                                  \
  X(Certificate, "certificate", std::string, Optional)                       \
  X(CertificateKey, "certificate_key", std::string, Optional)                \
  X(DnsChallenge, "dns_challenge", bool, Optional)                           \
  X(DnsProvider, "dns_provider", std::string, Optional)                      \
  X(DnsProviderCredentials, "dns_provider_credentials", std::string, Optional) \
  X(LetsencryptAgree, "letsencrypt_agree", bool, Optional)                   \
  X(LetsencryptCertificate, "letsencrypt_certificate", Object, Optional)     \
  X(LetsencryptEmail, "letsencrypt_email", std::string, Optional)            \
  X(PropagationSeconds, "propagation_seconds", std::int64_t, Optional)
  QUORVANE_RECORD(GetCertificates200ResponseInnerMeta, LenientExtras, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
