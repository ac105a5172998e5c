// quorvane_proxy_host, the resource and the data source of one host by its
// id, and quorvane_proxy_hosts, all of them: a host that forwards the
// requests for its domain names to another scheme, host and port, with custom
// locations.
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/proxy_host.h"

namespace internal::provider {

struct ProxyHostTraits {
  static constexpr ObjectOptions kOptions{
      .noun = "proxy host", .nouns = "proxy hosts", .suffix = "_proxy_host", .listSuffix = "_proxy_hosts"};
  using ResourceState = models::ProxyHost;
  using DataSourceState = models::ProxyHost;
  using ListState = models::ProxyHosts;
  static constexpr auto kService = &quorvane::APIClient::ProxyHostsAPI;
  using Create = quorvane::ApiCreateProxyHostRequest;
  using Read = quorvane::ApiGetProxyHostRequest;
  using List = quorvane::ApiGetProxyHostsRequest;
  using Update = quorvane::ApiUpdateProxyHostRequest;
  using Delete = quorvane::ApiDeleteProxyHostRequest;
  using Enable = quorvane::ApiEnableProxyHostRequest;
  using Disable = quorvane::ApiDisableProxyHostRequest;

  static fw::schema::Schema ResourceSchema();
  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

static_assert(lifecycle::ResourceTraits<ProxyHostTraits> && lifecycle::DataSourceTraits<ProxyHostTraits> &&
              lifecycle::ListTraits<ProxyHostTraits>);

using ProxyHostResource = ObjectResource<ProxyHostTraits>;
using ProxyHostDataSource = ObjectDataSource<ProxyHostTraits>;
using ProxyHostsDataSource = ListDataSource<ProxyHostTraits>;

std::unique_ptr<fw::resource::Resource> NewProxyHostResource();
std::unique_ptr<fw::datasource::DataSource> NewProxyHostDataSource();
std::unique_ptr<fw::datasource::DataSource> NewProxyHostsDataSource();

}  // namespace internal::provider
