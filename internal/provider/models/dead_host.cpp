/*
 * Moves a 404 host between the API's reply, the state record and the request bodies. Write fills
 * the record through its two base parts, and both request methods share one template because their
 * bodies are filled the same way.
 */
#include "internal/provider/models/dead_host.h"

namespace internal::provider::models {

namespace {

template <class Body>
Body BodyOf(const fw::Context& ctx, const DeadHost& host, fw::diag::Diagnostics& diags) {
  Body body;
  host.FillWebHostBody(ctx, body, diags);
  // Kept out of the shared fill because proxy and redirection hosts set it on create only.
  body.SetMeta(quorvane::Object{});
  return body;
}

}  // namespace

void DeadHost::Write(const fw::Context& ctx, const quorvane::GetDeadHosts200ResponseInner* reply,
                     fw::diag::Diagnostics& diags) {
  WriteObject(ctx, reply, diags);
  WriteWebHost(ctx, reply, diags);
}

quorvane::Create404HostRequest DeadHost::ToCreateRequest(const fw::Context& ctx, fw::diag::Diagnostics& diags) const {
  return BodyOf<quorvane::Create404HostRequest>(ctx, *this, diags);
}

quorvane::UpdateDeadHostRequest DeadHost::ToUpdateRequest(const fw::Context& ctx, fw::diag::Diagnostics& diags) const {
  return BodyOf<quorvane::UpdateDeadHostRequest>(ctx, *this, diags);
}

}  // namespace internal::provider::models
