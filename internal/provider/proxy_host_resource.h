// quorvane_proxy_host: a host that forwards the requests for its domain names
// to another scheme, host and port, with custom locations.
#pragma once

#include "internal/provider/hosts.h"
#include "internal/provider/models/proxy_host.h"

namespace internal::provider {

// The names, schemas and REST calls of proxy hosts, for the shared host
// lifecycle.
struct ProxyHostKind {
  using State = models::ProxyHost;
  using ListState = models::ProxyHosts;
  // The singular and plural nouns are plain words for texts, while the two suffixes are parts of
  // type names.
  static constexpr std::string_view kNoun = "proxy host";
  static constexpr std::string_view kNouns = "proxy hosts";
  // Joined to the provider's name: quorvane and _proxy_host give quorvane_proxy_host, the name
  // that configurations use, so changing the suffix renames the resource for them.
  static constexpr std::string_view kSuffix = "_proxy_host";
  static constexpr std::string_view kListSuffix = "_proxy_hosts";

  static fw::schema::Schema ResourceSchema();
  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();

  using Client = quorvane::APIClient;
  using Context = quorvane::Context;
  // CreateProxyHost(auth) starts a request, CreateProxyHostRequest(body) puts the body on it, and
  // the Execute call runs it. What Execute gives is returned unchanged, so looking for a failure
  // is up to the caller; the functions below work the same way.
  static auto Create(const Client& c, const Context& auth, const quorvane::CreateProxyHostRequest& body) {
    return c.ProxyHostsAPI.CreateProxyHostExecute(c.ProxyHostsAPI.CreateProxyHost(auth).CreateProxyHostRequest(body));
  }
  static auto Get(const Client& c, const Context& auth, std::int64_t id) {
    return c.ProxyHostsAPI.GetProxyHostExecute(c.ProxyHostsAPI.GetProxyHost(auth, id));
  }
  static auto List(const Client& c, const Context& auth) {
    return c.ProxyHostsAPI.GetProxyHostsExecute(c.ProxyHostsAPI.GetProxyHosts(auth));
  }
  // The id picks the host and the body holds its new values; the body's type is not the one that
  // Create takes.
  static auto Update(const Client& c, const Context& auth, std::int64_t id, const quorvane::UpdateProxyHostRequest& body) {
    return c.ProxyHostsAPI.UpdateProxyHostExecute(c.ProxyHostsAPI.UpdateProxyHost(auth, id).UpdateProxyHostRequest(body));
  }
  static auto Delete(const Client& c, const Context& auth, std::int64_t id) {
    return c.ProxyHostsAPI.DeleteProxyHostExecute(c.ProxyHostsAPI.DeleteProxyHost(auth, id));
  }
  // Sends no body: which of Enable and Disable is called says the wanted state.
  static auto Enable(const Client& c, const Context& auth, std::int64_t id) {
    return c.ProxyHostsAPI.EnableProxyHostExecute(c.ProxyHostsAPI.EnableProxyHost(auth, id));
  }
  static auto Disable(const Client& c, const Context& auth, std::int64_t id) {
    return c.ProxyHostsAPI.DisableProxyHostExecute(c.ProxyHostsAPI.DisableProxyHost(auth, id));
  }
};

using ProxyHostResource = HostResource<ProxyHostKind>;

// Hands the caller sole ownership through the framework's base type.
std::unique_ptr<fw::resource::Resource> NewProxyHostResource();

}  // namespace internal::provider
