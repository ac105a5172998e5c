// The body that changes a user: the create body's members but `auth`, all
// optional.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_create_user_request.h"

namespace quorvane {

struct UpdateUserRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_USER_BODY_MEMBERS(X, Optional)
  QUORVANE_RECORD(UpdateUserRequest, LenientExtras, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
