/*
 * Converts redirection hosts between API replies, state records and request bodies. Write takes
 * the shared attributes from the two base parts and then adds the redirection's own, while
 * FillBody does the reverse for both the create and the update body.
 */
#include "internal/provider/models/redirection_host.h"

namespace internal::provider::models {

void RedirectionHost::Write(const fw::Context& ctx, const quorvane::GetRedirectionHosts200ResponseInner* reply,
                            fw::diag::Diagnostics& diags) {
  WriteObject(ctx, reply, diags);
  WriteWebHost(ctx, reply, diags);
  // With a null reply the getters give zeros, so these members end as known values such as "" and
  // 0, not as nulls.
  ForwardScheme = fw::types::String::Value(GetForwardScheme(reply));
  ForwardDomainName = fw::types::String::Value(GetForwardDomainName(reply));
  ForwardHttpCode = fw::types::Int64::Value(GetForwardHttpCode(reply));
  PreservePath = fw::types::Bool::Value(GetPreservePath(reply));
  BlockExploits = fw::types::Bool::Value(GetBlockExploits(reply));
}

template <class Body>
void RedirectionHost::FillBody(const fw::Context& ctx, Body& body, fw::diag::Diagnostics& diags) const {
  FillWebHostBody(ctx, body, diags);
  // A null or unknown member goes out as its zero: a code of 0, a text of "" or a flag of false.
  body.SetForwardHttpCode(ForwardHttpCode.ValueInt64());
  body.SetForwardScheme(ForwardScheme.ValueString());
  body.SetForwardDomainName(ForwardDomainName.ValueString());
  body.SetPreservePath(PreservePath.ValueBool());
  body.SetBlockExploits(BlockExploits.ValueBool());
}

quorvane::CreateRedirectionHostRequest RedirectionHost::ToCreateRequest(const fw::Context& ctx,
                                                                        fw::diag::Diagnostics& diags) const {
  quorvane::CreateRedirectionHostRequest body;
  FillBody(ctx, body, diags);
  // The update body below differs in this one step.
  body.SetMeta(quorvane::Object{});
  return body;
}

quorvane::UpdateRedirectionHostRequest RedirectionHost::ToUpdateRequest(const fw::Context& ctx,
                                                                        fw::diag::Diagnostics& diags) const {
  quorvane::UpdateRedirectionHostRequest body;
  FillBody(ctx, body, diags);
  return body;
}

}  // namespace internal::provider::models
