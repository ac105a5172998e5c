// quorvane_dead_host, the resource and the data source of one host by its
// id, and quorvane_dead_hosts, all of them: a 404 host, which answers the
// requests for its domain names with the status 404.
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/dead_host.h"

namespace internal::provider {

// The resource's texts say "dead host", the single data source's "404 host".
struct DeadHostTraits {
  static constexpr ObjectOptions kOptions{.noun = "dead host",
                                          .nouns = "dead hosts",
                                          .suffix = "_dead_host",
                                          .listSuffix = "_dead_hosts",
                                          .readNoun = "404 host"};
  using ResourceState = models::DeadHost;
  using DataSourceState = models::DeadHost;
  using ListState = models::DeadHosts;
  static constexpr auto kService = &quorvane::APIClient::Class404HostsAPI;
  using Create = quorvane::ApiCreate404HostRequest;
  using Read = quorvane::ApiGetDeadHostRequest;
  using List = quorvane::ApiGetDeadHostsRequest;
  using Update = quorvane::ApiUpdateDeadHostRequest;
  using Delete = quorvane::ApiDeleteDeadHostRequest;
  using Enable = quorvane::ApiEnableDeadHostRequest;
  using Disable = quorvane::ApiDisableDeadHostRequest;

  static fw::schema::Schema ResourceSchema();
  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

static_assert(lifecycle::ResourceTraits<DeadHostTraits> && lifecycle::DataSourceTraits<DeadHostTraits> &&
              lifecycle::ListTraits<DeadHostTraits>);

using DeadHostResource = ObjectResource<DeadHostTraits>;
using DeadHostDataSource = ObjectDataSource<DeadHostTraits>;
using DeadHostsDataSource = ListDataSource<DeadHostTraits>;

std::unique_ptr<fw::resource::Resource> NewDeadHostResource();
std::unique_ptr<fw::datasource::DataSource> NewDeadHostDataSource();
std::unique_ptr<fw::datasource::DataSource> NewDeadHostsDataSource();

}  // namespace internal::provider
