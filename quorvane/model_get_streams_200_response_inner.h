// A stream as the server returns it, with its optional expansions.
#pragma once

#include <cstdint>
#include <string>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"
#include "quorvane/model_get_streams_200_response_inner_forwarding_host.h"

namespace quorvane {

// Describes a stream in replies with eleven required and three optional members. Unlike in the
// proxy-host and redirection-host replies, certificate_id is optional here, so its presence has to
// be tested before the integer or string inside it is read. The enabled member has no counterpart
// in the shared stream body list.
struct GetStreams200ResponseInner {
// The tcp_forwarding and udp_forwarding members are independent flags, so the list can represent
// both, one or neither. The certificate member can be absent, or present as {} with an empty
// union, and neither case says whether certificate_id is set, because the rows are not linked.
#define QUORVANE_MEMBERS(X)                                                                 \
  X(Id, "id", std::int64_t, Required)                                                       \
  X(CreatedOn, "created_on", std::string, Required)                                         \
  X(ModifiedOn, "modified_on", std::string, Required)                                       \
  X(OwnerUserId, "owner_user_id", std::int64_t, Required)                                   \
  X(IncomingPort, "incoming_port", std::int64_t, Required)                                  \
  X(ForwardingHost, "forwarding_host", GetStreams200ResponseInnerForwardingHost, Required)  \
  X(ForwardingPort, "forwarding_port", std::int64_t, Required)                              \
  X(TcpForwarding, "tcp_forwarding", bool, Required)                                        \
  X(UdpForwarding, "udp_forwarding", bool, Required)                                        \
  X(Enabled, "enabled", bool, Required)                                                     \
  X(CertificateId, "certificate_id", GetProxyHosts200ResponseInnerCertificateId, Optional)  \
  X(Meta, "meta", Object, Required)                                                         \
  X(Owner, "owner", GetAccessLists200ResponseInnerOwner, Optional)                          \
  X(Certificate, "certificate", GetProxyHosts200ResponseInnerCertificate, Optional)
  QUORVANE_RECORD(GetStreams200ResponseInner, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
