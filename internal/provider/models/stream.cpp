/*
 * Converts a stream between API replies and the provider's state. It shares the object attributes
 * and the certificate handling with the web hosts, but not their host record, so the ports,
 * protocol flags and `enabled` are copied here.
 */
#include "internal/provider/models/stream.h"

namespace internal::provider::models {

void Stream::Write(const fw::Context& ctx, const quorvane::GetStreams200ResponseInner* reply,
                   fw::diag::Diagnostics& diags) {
  WriteObject(ctx, reply, diags);
  IncomingPort = fw::types::Int64::Value(GetIncomingPort(reply));
  // The reply's host is a variant, and only its string form is kept; any other form leaves the
  // state null instead of "".
  const auto host = GetForwardingHost(reply);
  ForwardingHost = host.String ? fw::types::String::Value(*host.String) : fw::types::String::Null();
  ForwardingPort = fw::types::Int64::Value(GetForwardingPort(reply));
  TcpForwarding = fw::types::Bool::Value(GetTcpForwarding(reply));
  UdpForwarding = fw::types::Bool::Value(GetUdpForwarding(reply));
  WriteCertificateId(reply, CertificateId);
  Enabled = fw::types::Bool::Value(GetEnabled(reply));
}

template <class Body>
void Stream::FillBody(Body& body) const {
  body.SetIncomingPort(IncomingPort.ValueInt64());
  quorvane::GetStreams200ResponseInnerForwardingHost host;
  // A null host leaves the variant without a string, mirroring Write, whereas a null port is sent
  // as 0.
  if (!ForwardingHost.IsNull()) host.String = ForwardingHost.ValueString();
  body.SetForwardingHost(host);
  body.SetForwardingPort(ForwardingPort.ValueInt64());
  body.SetTcpForwarding(TcpForwarding.ValueBool());
  body.SetUdpForwarding(UdpForwarding.ValueBool());
  body.SetCertificateId(CertificateIdFor(CertificateId));
}

quorvane::CreateStreamRequest Stream::ToCreateRequest(const fw::Context&, fw::diag::Diagnostics&) const {
  quorvane::CreateStreamRequest body;
  FillBody(body);
  // Only creation sends `meta`.
  body.SetMeta(quorvane::Object{});
  return body;
}

quorvane::UpdateStreamRequest Stream::ToUpdateRequest(const fw::Context&, fw::diag::Diagnostics&) const {
  quorvane::UpdateStreamRequest body;
  FillBody(body);
  return body;
}

}  // namespace internal::provider::models
