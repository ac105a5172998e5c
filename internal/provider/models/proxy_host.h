// The state of a proxy host (the resource, the data source and each element
// of the list data source) and of its custom locations.
#pragma once

#include <vector>

#include "internal/provider/models/web_host.h"
#include "quorvane/model_create_proxy_host_request.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner.h"
#include "quorvane/model_update_proxy_host_request.h"

namespace internal::provider::models {

struct ProxyHostLocation {
  fw::types::String Path;
  fw::types::String ForwardScheme;
  fw::types::String ForwardHost;
  fw::types::Int64 ForwardPort;
  fw::types::String AdvancedConfig;

  static auto Attributes() {
    return fw::Fields(fw::Field("path", &ProxyHostLocation::Path),
                      fw::Field("forward_scheme", &ProxyHostLocation::ForwardScheme),
                      fw::Field("forward_host", &ProxyHostLocation::ForwardHost),
                      fw::Field("forward_port", &ProxyHostLocation::ForwardPort),
                      fw::Field("advanced_config", &ProxyHostLocation::AdvancedConfig));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<ProxyHostLocation>(); }

  // Fills every attribute; an absent advanced_config gives "".
  void Write(const fw::Context& ctx, const quorvane::GetProxyHosts200ResponseInnerLocationsInner* location,
             fw::diag::Diagnostics& diags);
  // The location of a request body, without id and forward_path.
  [[nodiscard]] quorvane::GetProxyHosts200ResponseInnerLocationsInner Read(const fw::Context& ctx,
                                                                           fw::diag::Diagnostics& diags) const;
};

// The locations of a reply as a known set; none gives an empty set.
std::pair<fw::types::Set, fw::diag::Diagnostics> SetProxyHostLocationsFrom(
    const fw::Context& ctx,
    const std::optional<std::vector<quorvane::GetProxyHosts200ResponseInnerLocationsInner>>& locations);
// The elements of a locations set: none for a null set, none and an error
// for an unknown one.
std::pair<std::vector<ProxyHostLocation>, fw::diag::Diagnostics> ProxyHostLocationElementsAs(const fw::Context& ctx,
                                                                                             const fw::types::Set& set);

struct ProxyHost : ObjectAttributes, WebHostAttributes {
  fw::types::String ForwardScheme;
  fw::types::String ForwardHost;
  fw::types::Int64 ForwardPort;
  fw::types::Bool BlockExploits;
  fw::types::Bool CachingEnabled;
  fw::types::Bool AllowWebsocketUpgrade;
  fw::types::Int64 AccessListId;
  fw::types::Set Locations;

  static auto Attributes() {
    using R = ProxyHost;
    return std::tuple_cat(
        ObjectAttributes::Attributes(), WebHostAttributes::Attributes(),
        fw::Fields(fw::Field("forward_scheme", &R::ForwardScheme), fw::Field("forward_host", &R::ForwardHost),
                   fw::Field("forward_port", &R::ForwardPort), fw::Field("block_exploits", &R::BlockExploits),
                   fw::Field("caching_enabled", &R::CachingEnabled),
                   fw::Field("allow_websocket_upgrade", &R::AllowWebsocketUpgrade),
                   fw::Field("access_list_id", &R::AccessListId),
                   fw::Field("locations", &R::Locations, fw::types::SetType(ProxyHostLocation::GetType()))));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<ProxyHost>(); }

  // Fills every attribute from the reply (an absent one reads as zeros).
  void Write(const fw::Context& ctx, const quorvane::GetProxyHosts200ResponseInner* reply,
             fw::diag::Diagnostics& diags);
  // The bodies of the planned host; neither carries `enabled`.
  [[nodiscard]] quorvane::CreateProxyHostRequest ToCreateRequest(const fw::Context& ctx,
                                                                 fw::diag::Diagnostics& diags) const;
  [[nodiscard]] quorvane::UpdateProxyHostRequest ToUpdateRequest(const fw::Context& ctx,
                                                                 fw::diag::Diagnostics& diags) const;

 private:
  // Sets the members that both bodies carry.
  template <class Body>
  void FillBody(const fw::Context& ctx, Body& body, fw::diag::Diagnostics& diags) const;
};

// The state of the list data source.
using ProxyHosts = ListOf<ProxyHost, quorvane::GetProxyHosts200ResponseInner, "proxy_hosts">;

}  // namespace internal::provider::models
