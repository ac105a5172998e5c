// quorvane_access_list, the resource and the data source of one list by its
// id, and quorvane_access_lists, all of them: a named list of basic-auth
// entries and address rules that proxy hosts refer to by its id. The server
// never tells a password: the resource keeps the configured ones, the data
// sources show the server's password hints.
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/access_list.h"

namespace internal::provider {

// No toggle; reads (not imports) expand the entries and rules.
struct AccessListTraits {
  static constexpr ObjectOptions kOptions{.noun = "access list",
                                          .nouns = "access lists",
                                          .suffix = "_access_list",
                                          .listSuffix = "_access_lists",
                                          .expand = "clients,items"};
  using ResourceState = models::AccessListResource;
  using DataSourceState = models::AccessList;
  using ListState = models::AccessLists;
  static constexpr auto kService = &quorvane::APIClient::AccessListsAPI;
  using Create = quorvane::ApiCreateAccessListRequest;
  using Read = quorvane::ApiGetAccessListRequest;
  using List = quorvane::ApiGetAccessListsRequest;
  using Update = quorvane::ApiUpdateAccessListRequest;
  using Delete = quorvane::ApiDeleteAccessListRequest;

  static fw::schema::Schema ResourceSchema();
  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

static_assert(lifecycle::ResourceTraits<AccessListTraits> && lifecycle::DataSourceTraits<AccessListTraits> &&
              lifecycle::ListTraits<AccessListTraits>);

using AccessListResource = ObjectResource<AccessListTraits>;
using AccessListDataSource = ObjectDataSource<AccessListTraits>;
using AccessListsDataSource = ListDataSource<AccessListTraits>;

std::unique_ptr<fw::resource::Resource> NewAccessListResource();
std::unique_ptr<fw::datasource::DataSource> NewAccessListDataSource();
std::unique_ptr<fw::datasource::DataSource> NewAccessListsDataSource();

}  // namespace internal::provider
