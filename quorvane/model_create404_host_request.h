// The body that creates a 404 host.
#pragma once

#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"

// The members of both 404-host bodies; `domain_names` is P: required in the
// create body, optional in the update body.
#define QUORVANE_DEAD_HOST_BODY_MEMBERS(X, P)                                               \
  X(DomainNames, "domain_names", std::vector<std::string>, P)                              \
  X(CertificateId, "certificate_id", GetProxyHosts200ResponseInnerCertificateId, Optional) \
  X(SslForced, "ssl_forced", bool, Optional)                                               \
  X(HstsEnabled, "hsts_enabled", bool, Optional)                                           \
  X(HstsSubdomains, "hsts_subdomains", bool, Optional)                                     \
  X(Http2Support, "http2_support", bool, Optional)                                         \
  X(AdvancedConfig, "advanced_config", std::string, Optional)                              \
  X(Meta, "meta", Object, Optional)

namespace quorvane {

struct Create404HostRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_DEAD_HOST_BODY_MEMBERS(X, Required)
  QUORVANE_RECORD(Create404HostRequest, RequiredMembers, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(Create404HostRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
