// A redirection host as the server returns it; expansions land among the
// extras.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_create_redirection_host_request.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"

namespace quorvane {

// Describes a redirection host in replies with eighteen members, all required. Thirteen of them
// repeat the request-body members; id, created_on, modified_on, owner_user_id and enabled occur in
// the reply list alone. Unlike the proxy-host and stream records, it has no typed owner or
// certificate member, so code shared between the host kinds cannot read those expansions in the
// same way.
struct GetRedirectionHosts200ResponseInner {
// The forward_domain_name pattern is a macro from the create body's header, which is included for
// that alone, so replies and bodies follow the same expression and an edit to it affects both. The
// forward_http_code row carries no range, and certificate_id can hold an integer or a string.
#define QUORVANE_MEMBERS(X)                                                                       \
  X(Id, "id", std::int64_t, Required)                                                             \
  X(CreatedOn, "created_on", std::string, Required)                                               \
  X(ModifiedOn, "modified_on", std::string, Required)                                             \
  X(OwnerUserId, "owner_user_id", std::int64_t, Required)                                         \
  X(DomainNames, "domain_names", std::vector<std::string>, Required)                              \
  X(ForwardHttpCode, "forward_http_code", std::int64_t, Required)                                 \
  X(ForwardScheme, "forward_scheme", std::string, Required)                                       \
  X(ForwardDomainName, "forward_domain_name", std::string, Required, QUORVANE_FORWARD_DOMAIN_NAME_PATTERN) \
  X(PreservePath, "preserve_path", bool, Required)                                                \
  X(CertificateId, "certificate_id", GetProxyHosts200ResponseInnerCertificateId, Required)        \
  X(SslForced, "ssl_forced", bool, Required)                                                      \
  X(HstsEnabled, "hsts_enabled", bool, Required)                                                  \
  X(HstsSubdomains, "hsts_subdomains", bool, Required)                                            \
  X(Http2Support, "http2_support", bool, Required)                                                \
  X(BlockExploits, "block_exploits", bool, Required)                                              \
  X(AdvancedConfig, "advanced_config", std::string, Required)                                     \
  X(Enabled, "enabled", bool, Required)                                                           \
  X(Meta, "meta", Object, Required)
  // The list is used up here, since this reply type has no generated constructor.
  QUORVANE_RECORD(GetRedirectionHosts200ResponseInner, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
