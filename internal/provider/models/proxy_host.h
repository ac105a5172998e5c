// The state of a proxy host (the resource, the data source and each element
// of the list data source) and of its custom locations.
#pragma once

#include <vector>

#include "internal/provider/models/conversions.h"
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
    const fw::Context& ctx, const std::optional<std::vector<quorvane::GetProxyHosts200ResponseInnerLocationsInner>>& locations);
// The elements of a locations set: none for a null set, none and an error
// for an unknown one.
std::pair<std::vector<ProxyHostLocation>, fw::diag::Diagnostics> ProxyHostLocationElementsAs(const fw::Context& ctx,
                                                                                             const fw::types::Set& set);

struct ProxyHost {
  fw::types::Int64 Id;
  fw::types::String CreatedOn;
  fw::types::String ModifiedOn;
  fw::types::Int64 OwnerUserId;
  fw::types::Map Meta;
  fw::types::Set DomainNames;
  fw::types::String ForwardScheme;
  fw::types::String ForwardHost;
  fw::types::Int64 ForwardPort;
  fw::types::Int64 CertificateId;
  fw::types::Bool SslForced;
  fw::types::Bool HstsEnabled;
  fw::types::Bool HstsSubdomains;
  fw::types::Bool Http2Support;
  fw::types::Bool BlockExploits;
  fw::types::Bool CachingEnabled;
  fw::types::Bool AllowWebsocketUpgrade;
  fw::types::Int64 AccessListId;
  fw::types::String AdvancedConfig;
  fw::types::Bool Enabled;
  fw::types::Set Locations;

  static auto Attributes() {
    return fw::Fields(
        fw::Field("id", &ProxyHost::Id), fw::Field("created_on", &ProxyHost::CreatedOn),
        fw::Field("modified_on", &ProxyHost::ModifiedOn), fw::Field("owner_user_id", &ProxyHost::OwnerUserId),
        fw::Field("meta", &ProxyHost::Meta, fw::types::MapType(fw::types::StringType())),
        fw::Field("domain_names", &ProxyHost::DomainNames, fw::types::SetType(fw::types::StringType())),
        fw::Field("forward_scheme", &ProxyHost::ForwardScheme), fw::Field("forward_host", &ProxyHost::ForwardHost),
        fw::Field("forward_port", &ProxyHost::ForwardPort), fw::Field("certificate_id", &ProxyHost::CertificateId),
        fw::Field("ssl_forced", &ProxyHost::SslForced), fw::Field("hsts_enabled", &ProxyHost::HstsEnabled),
        fw::Field("hsts_subdomains", &ProxyHost::HstsSubdomains), fw::Field("http2_support", &ProxyHost::Http2Support),
        fw::Field("block_exploits", &ProxyHost::BlockExploits),
        fw::Field("caching_enabled", &ProxyHost::CachingEnabled),
        fw::Field("allow_websocket_upgrade", &ProxyHost::AllowWebsocketUpgrade),
        fw::Field("access_list_id", &ProxyHost::AccessListId), fw::Field("advanced_config", &ProxyHost::AdvancedConfig),
        fw::Field("enabled", &ProxyHost::Enabled),
        fw::Field("locations", &ProxyHost::Locations, fw::types::SetType(ProxyHostLocation::GetType())));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<ProxyHost>(); }

  // Fills every attribute from the reply (an absent one reads as zeros).
  void Write(const fw::Context& ctx, const quorvane::GetProxyHosts200ResponseInner* reply, fw::diag::Diagnostics& diags);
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
struct ProxyHosts {
  // The attribute `proxy_hosts`; a member cannot share its record's name.
  fw::types::Set Hosts;

  static auto Attributes() {
    return fw::Fields(fw::Field("proxy_hosts", &ProxyHosts::Hosts, fw::types::SetType(ProxyHost::GetType())));
  }

  // One element per reply host; no hosts give an empty set.
  void Write(const fw::Context& ctx, const std::vector<quorvane::GetProxyHosts200ResponseInner>& reply,
             fw::diag::Diagnostics& diags);
};

}  // namespace internal::provider::models
