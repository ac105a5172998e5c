// The body that changes a user's credentials; any other member is refused.
#pragma once

#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct UpdateUserAuthRequest {
#define QUORVANE_MEMBERS(X)                                 \
  X(Type, "type", std::string, Required, "^password$")      \
  X(Current, "current", std::string, Optional)              \
  X(Secret, "secret", std::string, Required)
  QUORVANE_RECORD(UpdateUserAuthRequest, StrictRequired, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
