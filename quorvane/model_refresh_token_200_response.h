// The reply of both token operations.
#pragma once

#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct RefreshToken200Response {
#define QUORVANE_MEMBERS(X)                                        \
  X(Expires, "expires", std::string, Required) /* as the server writes it */ \
  X(Token, "token", std::string, Required)
  QUORVANE_RECORD(RefreshToken200Response, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
