// A proxy host as the server returns it, with its optional expansions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_access_list.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_locations_inner.h"

namespace quorvane {

// Describes a proxy host in replies through a list of its own, not the one the request bodies
// share. The seventeen body members appear again, now all required, beside id, created_on,
// modified_on and owner_user_id. A member added to the shared body list therefore does not appear
// here until it is added by hand. The three optional members at the end are expansions, which sit
// beside the plain ids and do not replace them.
struct GetProxyHosts200ResponseInner {
// Both certificate and access_list have three states: absent, present as {} with nothing in the
// union, or present with the full object, so a reader has to test the member and then the union.
// The owner member is a plain record with required members, so {} does not satisfy it. The
// certificate_id member is required but may hold an integer or a string, so its alternative has to
// be checked before use.
#define QUORVANE_MEMBERS(X)                                                                     \
  X(Id, "id", std::int64_t, Required)                                                           \
  X(CreatedOn, "created_on", std::string, Required)                                             \
  X(ModifiedOn, "modified_on", std::string, Required)                                           \
  X(OwnerUserId, "owner_user_id", std::int64_t, Required)                                       \
  X(DomainNames, "domain_names", std::vector<std::string>, Required)                            \
  X(ForwardHost, "forward_host", std::string, Required)                                         \
  X(ForwardPort, "forward_port", std::int64_t, Required)                                        \
  X(AccessListId, "access_list_id", std::int64_t, Required)                                     \
  X(CertificateId, "certificate_id", GetProxyHosts200ResponseInnerCertificateId, Required)      \
  X(SslForced, "ssl_forced", bool, Required)                                                    \
  X(CachingEnabled, "caching_enabled", bool, Required)                                          \
  X(BlockExploits, "block_exploits", bool, Required)                                            \
  X(AdvancedConfig, "advanced_config", std::string, Required)                                   \
  X(Meta, "meta", Object, Required)                                                             \
  X(AllowWebsocketUpgrade, "allow_websocket_upgrade", bool, Required)                           \
  X(Http2Support, "http2_support", bool, Required)                                              \
  X(ForwardScheme, "forward_scheme", std::string, Required)                                     \
  X(Enabled, "enabled", bool, Required)                                                         \
  X(Locations, "locations", std::vector<GetProxyHosts200ResponseInnerLocationsInner>, Required) \
  X(HstsEnabled, "hsts_enabled", bool, Required)                                                \
  X(HstsSubdomains, "hsts_subdomains", bool, Required)                                          \
  X(Certificate, "certificate", GetProxyHosts200ResponseInnerCertificate, Optional)             \
  X(Owner, "owner", GetAccessLists200ResponseInnerOwner, Optional)                              \
  X(AccessList, "access_list", GetProxyHosts200ResponseInnerAccessList, Optional)
  // Requirements nest: each element of locations also has to meet its own record, which requires
  // path, forward_scheme, forward_host and forward_port.
  QUORVANE_RECORD(GetProxyHosts200ResponseInner, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
