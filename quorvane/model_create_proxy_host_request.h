// The body that creates a proxy host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_locations_inner.h"

// The members of both proxy-host bodies; the first four are P: required in
// the create body, optional in the update body.
#define QUORVANE_PROXY_HOST_BODY_MEMBERS(X, P)                                                  \
  X(DomainNames, "domain_names", std::vector<std::string>, P)                                  \
  X(ForwardScheme, "forward_scheme", std::string, P)                                           \
  X(ForwardHost, "forward_host", std::string, P)                                               \
  X(ForwardPort, "forward_port", std::int64_t, P)                                              \
  X(CertificateId, "certificate_id", GetProxyHosts200ResponseInnerCertificateId, Optional)     \
  X(SslForced, "ssl_forced", bool, Optional)                                                   \
  X(HstsEnabled, "hsts_enabled", bool, Optional)                                               \
  X(HstsSubdomains, "hsts_subdomains", bool, Optional)                                         \
  X(Http2Support, "http2_support", bool, Optional)                                             \
  X(BlockExploits, "block_exploits", bool, Optional)                                           \
  X(CachingEnabled, "caching_enabled", bool, Optional)                                         \
  X(AllowWebsocketUpgrade, "allow_websocket_upgrade", bool, Optional)                          \
  X(AccessListId, "access_list_id", std::int64_t, Optional)                                    \
  X(AdvancedConfig, "advanced_config", std::string, Optional)                                  \
  X(Enabled, "enabled", bool, Optional)                                                        \
  X(Meta, "meta", Object, Optional)                                                            \
  X(Locations, "locations", std::vector<GetProxyHosts200ResponseInnerLocationsInner>, Optional)

namespace quorvane {

// Instantiates the shared proxy-host list with P as Required, which leaves the other thirteen
// members optional. The member set is not written here: an edit to the shared list changes the
// update body as well, and a member meant for one body only has to be added outside that list.
struct CreateProxyHostRequest {
// Fixes P and leaves X open, so the record and the constructor can each apply their own X to the
// same rows. The forward_port row, for example, reaches them as X(ForwardPort, "forward_port",
// std::int64_t, Required), while the enabled row ignores P and stays Optional.
#define QUORVANE_MEMBERS(X) QUORVANE_PROXY_HOST_BODY_MEMBERS(X, Required)
  // RequiredMembers goes with records in these headers that have at least one Required row;
  // LenientExtras goes with records whose rows are all Optional.
  QUORVANE_RECORD(CreateProxyHostRequest, RequiredMembers, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(CreateProxyHostRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
