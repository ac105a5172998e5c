// An access rule of an access list as the server returns it.
#pragma once

#include <cstdint>
#include <string>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_access_lists_200_response_inner_clients_inner_address.h"

namespace quorvane {

// Describes an access rule in replies, where address and directive, both optional in the create
// body, are required and are joined by five more required members.
struct GetAccessLists200ResponseInnerClientsInner {
// The address is the same wrapper type that the create body uses, so a change to the wrapper
// affects requests and replies alike.
#define QUORVANE_MEMBERS(X)                                                        \
  X(Id, "id", std::int64_t, Required)                                              \
  X(CreatedOn, "created_on", std::string, Required)                                \
  X(ModifiedOn, "modified_on", std::string, Required)                              \
  X(AccessListId, "access_list_id", std::int64_t, Required)                        \
  X(Address, "address", GetAccessLists200ResponseInnerClientsInnerAddress, Required) \
  X(Directive, "directive", std::string, Required)                                 \
  X(Meta, "meta", Object, Required)
  // No constructor is generated from this list, so it can be undefined inside the struct.
  QUORVANE_RECORD(GetAccessLists200ResponseInnerClientsInner, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
