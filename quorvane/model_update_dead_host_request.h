// The body that updates a 404 host: the create body's members, all optional.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_create404_host_request.h"

namespace quorvane {

struct UpdateDeadHostRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_DEAD_HOST_BODY_MEMBERS(X, Optional)
  QUORVANE_RECORD(UpdateDeadHostRequest, LenientExtras, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(UpdateDeadHostRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
