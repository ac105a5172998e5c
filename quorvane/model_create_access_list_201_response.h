// An access list as the create, get-one and update operations return it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_access_lists_200_response_inner_clients_inner.h"
#include "quorvane/model_get_access_lists_200_response_inner_items_inner.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner.h"

// The members of both access-list replies.
#define QUORVANE_ACCESS_LIST_MEMBERS(X)                                          \
  X(Id, "id", std::int64_t, Required)                                            \
  X(CreatedOn, "created_on", std::string, Required)                              \
  X(ModifiedOn, "modified_on", std::string, Required)                            \
  X(OwnerUserId, "owner_user_id", std::int64_t, Required)                        \
  X(Name, "name", std::string, Required)                                         \
  X(SatisfyAny, "satisfy_any", bool, Required)                                   \
  X(PassAuth, "pass_auth", bool, Required)                                       \
  X(Meta, "meta", Object, Required)                                              \
  X(Owner, "owner", GetAccessLists200ResponseInnerOwner, Optional)               \
  X(Items, "items", std::vector<GetAccessLists200ResponseInnerItemsInner>, Optional) \
  X(Clients, "clients", std::vector<GetAccessLists200ResponseInnerClientsInner>, Optional)

namespace quorvane {

// The first eight members, "id" to "meta", are required; "owner", "items" and "clients" are
// optional, so check them before use. "owner_user_id" is there even when "owner" is not. Unlike
// the request bodies' list, this one takes no P, so a change to it or to what it requires applies
// to both replies. "meta" is an Object, which the XML code does not support: decoding a reply with
// a "meta" element from XML gives an unsupported type error.
struct CreateAccessList201Response {
  QUORVANE_RECORD(CreateAccessList201Response, RequiredMembers, QUORVANE_ACCESS_LIST_MEMBERS)
};

}  // namespace quorvane
