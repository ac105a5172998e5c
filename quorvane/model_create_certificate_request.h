// The body that creates a certificate.
#pragma once

#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_certificates_200_response_inner.h"
#include "quorvane/model_get_certificates_200_response_inner_meta.h"

namespace quorvane {

// Describes the create body, in which provider is the one required member and nice_name,
// domain_names and meta may be left out.
struct CreateCertificateRequest {
// The provider pattern is a macro from the certificate reply's header, so that include is needed
// although no type from it is used here.
#define QUORVANE_MEMBERS(X)                                                            \
  X(Provider, "provider", std::string, Required, QUORVANE_CERTIFICATE_PROVIDER_PATTERN) \
  X(NiceName, "nice_name", std::string, Optional)                                      \
  X(DomainNames, "domain_names", std::vector<std::string>, Optional)                   \
  X(Meta, "meta", GetCertificates200ResponseInnerMeta, Optional)
  QUORVANE_RECORD(CreateCertificateRequest, RequiredMembers, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(CreateCertificateRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
