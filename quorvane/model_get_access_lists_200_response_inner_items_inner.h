// An authorization entry of an access list as the server returns it.
#pragma once

#include <cstdint>
#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

// Describes a stored entry with eight required members, whereas the create body has just username
// and password and leaves both optional.
struct GetAccessLists200ResponseInnerItemsInner {
// Because password is Required, an entry that leaves it out does not meet this list, although a
// create body may omit the same member.
#define QUORVANE_MEMBERS(X)                                  \
  X(Id, "id", std::int64_t, Required)                        \
  X(CreatedOn, "created_on", std::string, Required)          \
  X(ModifiedOn, "modified_on", std::string, Required)        \
  X(AccessListId, "access_list_id", std::int64_t, Required)  \
  X(Username, "username", std::string, Required)             \
  X(Password, "password", std::string, Required)             \
  X(Hint, "hint", std::string, Required)                     \
  X(Meta, "meta", Object, Required)
  QUORVANE_RECORD(GetAccessLists200ResponseInnerItemsInner, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
