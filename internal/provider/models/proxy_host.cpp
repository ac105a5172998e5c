/*
 * Converts proxy hosts and their custom locations between API replies, state records and request
 * bodies. On the way in, ProxyHost::Write fills the shared attributes, then its own, and turns the
 * reply's locations into a set of ProxyHostLocation records. On the way out, both request methods
 * go through FillBody, which unpacks that set and reads each record back into the API's location
 * type. Conversion problems are collected in diags rather than stopping the work.
 */
#include "internal/provider/models/proxy_host.h"

namespace internal::provider::models {

namespace {

using fw::types::Bool;
using fw::types::Int64;
using fw::types::String;

}  // namespace

void ProxyHostLocation::Write(const fw::Context&, const quorvane::GetProxyHosts200ResponseInnerLocationsInner* location,
                              fw::diag::Diagnostics&) {
  Path = String::Value(GetPath(location));
  ForwardScheme = String::Value(GetForwardScheme(location));
  ForwardHost = String::Value(GetForwardHost(location));
  ForwardPort = Int64::Value(GetForwardPort(location));
  AdvancedConfig = String::Value(GetAdvancedConfig(location));
}

quorvane::GetProxyHosts200ResponseInnerLocationsInner ProxyHostLocation::Read(const fw::Context&,
                                                                              fw::diag::Diagnostics&) const {
  auto location = quorvane::NewGetProxyHosts200ResponseInnerLocationsInner(Path.ValueString(),
                                                                           ForwardScheme.ValueString(),
                                                                           ForwardHost.ValueString(),
                                                                           ForwardPort.ValueInt64());
  // Set on every location, so a null or unknown text goes out as "" rather than being left out.
  location->SetAdvancedConfig(AdvancedConfig.ValueString());
  return *location;
}

std::pair<fw::types::Set, fw::diag::Diagnostics> SetProxyHostLocationsFrom(
    const fw::Context& ctx,
    const std::optional<std::vector<quorvane::GetProxyHosts200ResponseInnerLocationsInner>>& locations) {
  // The optional becomes a pointer into the caller's list, with nullptr standing for a reply that
  // has no locations.
  return SetOfWritten<ProxyHostLocation>(ctx, locations ? &*locations : nullptr);
}

std::pair<std::vector<ProxyHostLocation>, fw::diag::Diagnostics> ProxyHostLocationElementsAs(
    const fw::Context& ctx, const fw::types::Set& set) {
  return ElementsOf<ProxyHostLocation>(ctx, set);
}

void ProxyHost::Write(const fw::Context& ctx, const quorvane::GetProxyHosts200ResponseInner* reply,
                      fw::diag::Diagnostics& diags) {
  WriteObject(ctx, reply, diags);
  WriteWebHost(ctx, reply, diags);
  ForwardScheme = String::Value(GetForwardScheme(reply));
  ForwardHost = String::Value(GetForwardHost(reply));
  ForwardPort = Int64::Value(GetForwardPort(reply));
  BlockExploits = Bool::Value(GetBlockExploits(reply));
  CachingEnabled = Bool::Value(GetCachingEnabled(reply));
  AllowWebsocketUpgrade = Bool::Value(GetAllowWebsocketUpgrade(reply));
  // An id of 0 means no access list and becomes null here; FillBody turns that null back into 0,
  // so the value survives a round trip.
  AccessListId = NullableIdFrom(GetAccessListId(reply));
  Locations = Take(SetProxyHostLocationsFrom(ctx, GetLocations(reply)), diags);
}

// Private and instantiated only by the two request methods below, which is why the definition can
// stay in this source file.
template <class Body>
void ProxyHost::FillBody(const fw::Context& ctx, Body& body, fw::diag::Diagnostics& diags) const {
  FillWebHostBody(ctx, body, diags);
  // An unknown set gives no elements and an error in diags. The body is still completed, then with
  // an empty list of locations, so callers have to look at diags before they send it.
  const auto locations = Take(ProxyHostLocationElementsAs(ctx, Locations), diags);
  body.SetForwardScheme(ForwardScheme.ValueString());
  body.SetForwardHost(ForwardHost.ValueString());
  body.SetForwardPort(ForwardPort.ValueInt64());
  body.SetBlockExploits(BlockExploits.ValueBool());
  body.SetCachingEnabled(CachingEnabled.ValueBool());
  body.SetAllowWebsocketUpgrade(AllowWebsocketUpgrade.ValueBool());
  body.SetAccessListId(AccessListId.ValueInt64());
  body.SetLocations(ReadEach(ctx, locations, diags));
}

quorvane::CreateProxyHostRequest ProxyHost::ToCreateRequest(const fw::Context& ctx,
                                                            fw::diag::Diagnostics& diags) const {
  quorvane::CreateProxyHostRequest body;
  FillBody(ctx, body, diags);
  // Only the create body gets meta here; the update body goes out as FillBody leaves it.
  body.SetMeta(quorvane::Object{});
  return body;
}

quorvane::UpdateProxyHostRequest ProxyHost::ToUpdateRequest(const fw::Context& ctx,
                                                            fw::diag::Diagnostics& diags) const {
  quorvane::UpdateProxyHostRequest body;
  FillBody(ctx, body, diags);
  return body;
}

}  // namespace internal::provider::models
