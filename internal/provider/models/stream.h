// The state of a stream (the resource, the data source and each element of
// the list data source).
#pragma once

#include "internal/provider/models/object.h"
#include "quorvane/model_create_stream_request.h"
#include "quorvane/model_get_streams_200_response_inner.h"
#include "quorvane/model_update_stream_request.h"

namespace internal::provider::models {

struct Stream : ObjectAttributes {
  fw::types::Int64 IncomingPort;
  fw::types::String ForwardingHost;
  fw::types::Int64 ForwardingPort;
  fw::types::Bool TcpForwarding;
  fw::types::Bool UdpForwarding;
  fw::types::Int64 CertificateId;
  fw::types::Bool Enabled;

  static auto Attributes() {
    using R = Stream;
    return std::tuple_cat(ObjectAttributes::Attributes(), fw::Fields(fw::Field("incoming_port", &R::IncomingPort),
                                                                     fw::Field("forwarding_host", &R::ForwardingHost),
                                                                     fw::Field("forwarding_port", &R::ForwardingPort),
                                                                     fw::Field("tcp_forwarding", &R::TcpForwarding),
                                                                     fw::Field("udp_forwarding", &R::UdpForwarding),
                                                                     fw::Field("certificate_id", &R::CertificateId),
                                                                     fw::Field("enabled", &R::Enabled)));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<Stream>(); }

  // Fills every attribute from the reply (an absent one reads as zeros); a
  // forwarding host that is not a string gives null.
  void Write(const fw::Context& ctx, const quorvane::GetStreams200ResponseInner* reply, fw::diag::Diagnostics& diags);
  // The bodies of the planned stream; neither carries `enabled`, only the
  // create body `meta`. A null forwarding host leaves its union empty, which
  // does not encode.
  [[nodiscard]] quorvane::CreateStreamRequest ToCreateRequest(const fw::Context& ctx,
                                                              fw::diag::Diagnostics& diags) const;
  [[nodiscard]] quorvane::UpdateStreamRequest ToUpdateRequest(const fw::Context& ctx,
                                                              fw::diag::Diagnostics& diags) const;

 private:
  template <class Body>
  void FillBody(Body& body) const;
};

// The state of the list data source.
using Streams = ListOf<Stream, quorvane::GetStreams200ResponseInner, "streams">;

}  // namespace internal::provider::models
