// quorvane_access_list: a named list of basic-auth entries and address rules
// that hosts refer to by its id. The server never tells a password; the state
// keeps the configured ones.
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/access_list.h"

namespace internal::provider {

// No switch; reads (not imports) expand the entries and rules.
struct AccessListKind {
  static constexpr KindNames kNames{
      .noun = "access list", .nouns = "access lists", .suffix = "_access_list", .listSuffix = "_access_lists"};
  using State = models::AccessListResource;
  using ObjectState = models::AccessList;
  using ListState = models::AccessLists;
  static constexpr auto kService = &quorvane::APIClient::AccessListsAPI;
  static constexpr std::string_view kExpand = "clients,items";
  using Create = quorvane::ApiCreateAccessListRequest;
  using Read = quorvane::ApiGetAccessListRequest;
  using List = quorvane::ApiGetAccessListsRequest;
  using Update = quorvane::ApiUpdateAccessListRequest;
  using Delete = quorvane::ApiDeleteAccessListRequest;

  static fw::schema::Schema ResourceSchema();
  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

using AccessListResource = ObjectResource<AccessListKind>;

std::unique_ptr<fw::resource::Resource> NewAccessListResource();

}  // namespace internal::provider
