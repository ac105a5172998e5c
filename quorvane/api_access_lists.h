// Operations on access lists: named lists of basic-auth entries (`items`)
// and address rules (`clients`). Access lists have no enable or disable
// operation; get one and list take `expand` ("clients,items").
#pragma once

#include <cstdint>

#include "quorvane/internal/operation.h"
#include "quorvane/model_create_access_list_201_response.h"
#include "quorvane/model_create_access_list_request.h"
#include "quorvane/model_get_access_lists_200_response_inner.h"
#include "quorvane/model_update_access_list_request.h"

namespace quorvane {

#define QUORVANE_ACCESS_LISTS_OPERATIONS(X)                                                                   \
  X(CreateAccessList, ApiCreateAccessListRequest, One<CreateAccessList201Response>(),                         \
    Post("/nginx/access-lists"), CreateAccessListRequest)                                                     \
  X(DeleteAccessList, ApiDeleteAccessListRequest, bool(std::int64_t), Delete("/nginx/access-lists/{listID}")) \
  X(GetAccessList, ApiGetAccessListRequest, One<CreateAccessList201Response>(std::int64_t),                   \
    Get("/nginx/access-lists/{listID}").WithExpand())                                                         \
  X(GetAccessLists, ApiGetAccessListsRequest, All<GetAccessLists200ResponseInner>(),                          \
    Get("/nginx/access-lists").WithExpand())                                                                  \
  X(UpdateAccessList, ApiUpdateAccessListRequest, One<CreateAccessList201Response>(std::int64_t),             \
    Put("/nginx/access-lists/{listID}"), UpdateAccessListRequest)
QUORVANE_SERVICE(AccessListsAPIService, QUORVANE_ACCESS_LISTS_OPERATIONS)

}  // namespace quorvane
