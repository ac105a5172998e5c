// quorvane_access_list: a named list of basic-auth entries and address rules
// that hosts refer to by its id. The server never tells a password; the state
// keeps the configured ones.
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/access_list.h"

namespace internal::provider {

// No switch; reads (not imports) expand the entries and rules.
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

std::unique_ptr<fw::resource::Resource> NewAccessListResource();

}  // namespace internal::provider
