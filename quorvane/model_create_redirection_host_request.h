// The body that creates a redirection host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"

// The pattern of a redirection target's domain name (two backslashes: the
// expression holds a literal backslash).
#define QUORVANE_FORWARD_DOMAIN_NAME_PATTERN "^(?:[^.*]+\\\\.?)+[^.]$"

// The members of both redirection-host bodies; the first four are P: required
// in the create body, optional in the update body.
#define QUORVANE_REDIRECTION_HOST_BODY_MEMBERS(X, P)                                        \
  X(DomainNames, "domain_names", std::vector<std::string>, P)                              \
  X(ForwardHttpCode, "forward_http_code", std::int64_t, P)                                 \
  X(ForwardScheme, "forward_scheme", std::string, P)                                       \
  X(ForwardDomainName, "forward_domain_name", std::string, P, QUORVANE_FORWARD_DOMAIN_NAME_PATTERN) \
  X(PreservePath, "preserve_path", bool, Optional)                                         \
  X(CertificateId, "certificate_id", GetProxyHosts200ResponseInnerCertificateId, Optional) \
  X(SslForced, "ssl_forced", bool, Optional)                                               \
  X(HstsEnabled, "hsts_enabled", bool, Optional)                                           \
  X(HstsSubdomains, "hsts_subdomains", bool, Optional)                                     \
  X(Http2Support, "http2_support", bool, Optional)                                         \
  X(BlockExploits, "block_exploits", bool, Optional)                                       \
  X(AdvancedConfig, "advanced_config", std::string, Optional)                              \
  X(Meta, "meta", Object, Optional)

namespace quorvane {

struct CreateRedirectionHostRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_REDIRECTION_HOST_BODY_MEMBERS(X, Required)
  QUORVANE_RECORD(CreateRedirectionHostRequest, RequiredMembers, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(CreateRedirectionHostRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
