// quorvane_redirection_host, the resource and the data source of one host by
// its id, and quorvane_redirection_hosts, all of them: a host that redirects
// the requests for its domain names to another domain name.
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/redirection_host.h"

namespace internal::provider {

// A set of compile-time names that the lifecycle templates take as their parameter; it has no data
// of its own for each object. The resource and the single data source share one state record, so a
// field added to it concerns both schemas.
struct RedirectionHostTraits {
  static constexpr ObjectOptions kOptions{.noun = "redirection host",
                                          .nouns = "redirection hosts",
                                          .suffix = "_redirection_host",
                                          .listSuffix = "_redirection_hosts"};
  using ResourceState = models::RedirectionHost;
  using DataSourceState = models::RedirectionHost;
  using ListState = models::RedirectionHosts;
  // A pointer to a member, not a service: it needs an APIClient to be applied to, so it can be a
  // constant before any client exists.
  static constexpr auto kService = &quorvane::APIClient::RedirectionHostsAPI;
  using Create = quorvane::ApiCreateRedirectionHostRequest;
  using Read = quorvane::ApiGetRedirectionHostRequest;
  using List = quorvane::ApiGetRedirectionHostsRequest;
  using Update = quorvane::ApiUpdateRedirectionHostRequest;
  using Delete = quorvane::ApiDeleteRedirectionHostRequest;
  using Enable = quorvane::ApiEnableRedirectionHostRequest;
  using Disable = quorvane::ApiDisableRedirectionHostRequest;

  // The source of the other two schemas, which copy its attributes.
  static fw::schema::Schema ResourceSchema();
  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

// Stops the build here, at the traits, when a member that one of the three templates' concepts
// asks for is absent or has the wrong form.
static_assert(lifecycle::ResourceTraits<RedirectionHostTraits> && lifecycle::DataSourceTraits<RedirectionHostTraits> &&
              lifecycle::ListTraits<RedirectionHostTraits>);

using RedirectionHostResource = ObjectResource<RedirectionHostTraits>;
using RedirectionHostDataSource = ObjectDataSource<RedirectionHostTraits>;
using RedirectionHostsDataSource = ListDataSource<RedirectionHostTraits>;

// Each factory hides the template behind a framework base type.
std::unique_ptr<fw::resource::Resource> NewRedirectionHostResource();
std::unique_ptr<fw::datasource::DataSource> NewRedirectionHostDataSource();
std::unique_ptr<fw::datasource::DataSource> NewRedirectionHostsDataSource();

}  // namespace internal::provider
