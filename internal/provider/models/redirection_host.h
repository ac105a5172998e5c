// The state of a redirection host (the resource, the data source and each
// element of the list data source).
#pragma once

#include "internal/provider/models/web_host.h"
#include "quorvane/model_create_redirection_host_request.h"
#include "quorvane/model_get_redirection_hosts_200_response_inner.h"
#include "quorvane/model_update_redirection_host_request.h"

namespace internal::provider::models {

struct RedirectionHost : ObjectAttributes, WebHostAttributes {
  fw::types::String ForwardScheme;
  fw::types::String ForwardDomainName;
  fw::types::Int64 ForwardHttpCode;
  fw::types::Bool PreservePath;
  fw::types::Bool BlockExploits;

  static auto Attributes() {
    using R = RedirectionHost;
    return std::tuple_cat(ObjectAttributes::Attributes(), WebHostAttributes::Attributes(),
                          fw::Fields(fw::Field("forward_scheme", &R::ForwardScheme),
                                     fw::Field("forward_domain_name", &R::ForwardDomainName),
                                     fw::Field("forward_http_code", &R::ForwardHttpCode),
                                     fw::Field("preserve_path", &R::PreservePath),
                                     fw::Field("block_exploits", &R::BlockExploits)));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<RedirectionHost>(); }

  // Fills every attribute from the reply (an absent one reads as zeros).
  void Write(const fw::Context& ctx, const quorvane::GetRedirectionHosts200ResponseInner* reply,
             fw::diag::Diagnostics& diags);
  // The bodies of the planned host; neither carries `enabled`, only the
  // create body `meta`.
  [[nodiscard]] quorvane::CreateRedirectionHostRequest ToCreateRequest(const fw::Context& ctx,
                                                                       fw::diag::Diagnostics& diags) const;
  [[nodiscard]] quorvane::UpdateRedirectionHostRequest ToUpdateRequest(const fw::Context& ctx,
                                                                       fw::diag::Diagnostics& diags) const;

 private:
  template <class Body>
  void FillBody(const fw::Context& ctx, Body& body, fw::diag::Diagnostics& diags) const;
};

// The state of the list data source.
using RedirectionHosts = ListOf<RedirectionHost, quorvane::GetRedirectionHosts200ResponseInner, "redirection_hosts">;

}  // namespace internal::provider::models
