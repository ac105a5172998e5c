// The reply of logging in as another user.
#pragma once

#include <string>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner.h"

namespace quorvane {

// Describes the login reply as an expiry, a token and a nested user record, all Required; the
// expiry is a float here, where RefreshToken200Response has a string under the same name.
struct LoginAsUser200Response {
#define QUORVANE_MEMBERS(X)                                       \
  X(Expires, "expires", float, Required)                          \
  X(Token, "token", std::string, Required)                        \
  X(User, "user", GetAccessLists200ResponseInnerOwner, Required)
  QUORVANE_RECORD(LoginAsUser200Response, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
