// The state of a 404 host, which the API calls a dead host (the resource,
// the data source and each element of the list data source).
#pragma once

#include "internal/provider/models/web_host.h"
#include "quorvane/model_create404_host_request.h"
#include "quorvane/model_get_dead_hosts_200_response_inner.h"
#include "quorvane/model_update_dead_host_request.h"

namespace internal::provider::models {

struct DeadHost : ObjectAttributes, WebHostAttributes {
  static auto Attributes() { return std::tuple_cat(ObjectAttributes::Attributes(), WebHostAttributes::Attributes()); }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<DeadHost>(); }

  // Fills every attribute from the reply (an absent one reads as zeros).
  void Write(const fw::Context& ctx, const quorvane::GetDeadHosts200ResponseInner* reply, fw::diag::Diagnostics& diags);
  // The bodies of the planned host: both carry an empty `meta`, neither
  // `enabled`.
  [[nodiscard]] quorvane::Create404HostRequest ToCreateRequest(const fw::Context& ctx,
                                                               fw::diag::Diagnostics& diags) const;
  [[nodiscard]] quorvane::UpdateDeadHostRequest ToUpdateRequest(const fw::Context& ctx,
                                                                fw::diag::Diagnostics& diags) const;
};

// The state of the list data source.
using DeadHosts = ListOf<DeadHost, quorvane::GetDeadHosts200ResponseInner, "dead_hosts">;

}  // namespace internal::provider::models
