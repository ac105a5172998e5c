// The body that creates a stream.
#pragma once

#include <cstdint>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"
#include "quorvane/model_get_streams_200_response_inner_forwarding_host.h"

// The members of both stream bodies; the first three are P: required in the
// create body, optional in the update body.
#define QUORVANE_STREAM_BODY_MEMBERS(X, P)                                                  \
  X(IncomingPort, "incoming_port", std::int64_t, P)                                        \
  X(ForwardingHost, "forwarding_host", GetStreams200ResponseInnerForwardingHost, P)        \
  X(ForwardingPort, "forwarding_port", std::int64_t, P)                                    \
  X(TcpForwarding, "tcp_forwarding", bool, Optional)                                       \
  X(UdpForwarding, "udp_forwarding", bool, Optional)                                       \
  X(CertificateId, "certificate_id", GetProxyHosts200ResponseInnerCertificateId, Optional) \
  X(Meta, "meta", Object, Optional)

namespace quorvane {

struct CreateStreamRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_STREAM_BODY_MEMBERS(X, Required)
  QUORVANE_RECORD(CreateStreamRequest, RequiredMembers, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(CreateStreamRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
