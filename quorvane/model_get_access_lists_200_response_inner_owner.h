// A user: the users' results and the owner expansion of other objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner_permissions.h"

namespace quorvane {

// Describes a user and also serves as the optional owner member of the certificate, proxy-host and
// stream records, so a change here alters those replies too. Nine of its members are required and
// permissions is the exception.
struct GetAccessLists200ResponseInnerOwner {
// The permissions object is optional as a whole but not in part: its own record requires seven
// strings, so a user may come without the object, but an object with six of the seven does not
// satisfy it.
#define QUORVANE_MEMBERS(X)                                                             \
  X(Id, "id", std::int64_t, Required)                                                   \
  X(CreatedOn, "created_on", std::string, Required)                                     \
  X(ModifiedOn, "modified_on", std::string, Required)                                   \
  X(IsDisabled, "is_disabled", bool, Required)                                          \
  X(Email, "email", std::string, Required)                                              \
  X(Name, "name", std::string, Required)                                                \
  X(Nickname, "nickname", std::string, Required)                                        \
  X(Avatar, "avatar", std::string, Required)                                            \
  X(Roles, "roles", std::vector<std::string>, Required)                                 \
  X(Permissions, "permissions", GetAccessLists200ResponseInnerOwnerPermissions, Optional)
  QUORVANE_RECORD(GetAccessLists200ResponseInnerOwner, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
