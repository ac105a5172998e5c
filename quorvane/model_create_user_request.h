// The body that creates a user.
#pragma once

#include <string>
#include <vector>

#include "quorvane/internal/model.h"

// The members that both user bodies have; the first three are P: required
// in the create body, optional in the update body.
#define QUORVANE_USER_BODY_MEMBERS(X, P)                \
  X(Name, "name", std::string, P)                       \
  X(Nickname, "nickname", std::string, P)               \
  X(Email, "email", std::string, P)                     \
  X(Roles, "roles", std::vector<std::string>, Optional) \
  X(IsDisabled, "is_disabled", bool, Optional)

namespace quorvane {

struct CreateUserRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_USER_BODY_MEMBERS(X, Required) X(Auth, "auth", Object, Optional)
  QUORVANE_RECORD(CreateUserRequest, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
