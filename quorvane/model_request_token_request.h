// The body of the token request.
#pragma once

#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct RequestTokenRequest {
#define QUORVANE_MEMBERS(X)                                \
  X(Identity, "identity", std::string, Required) /* user name */ \
  X(Scope, "scope", std::string, Optional)                 \
  X(Secret, "secret", std::string, Required) /* password */
  QUORVANE_RECORD(RequestTokenRequest, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
