// The body that updates a stream: the create body's members, all optional.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_create_stream_request.h"

namespace quorvane {

struct UpdateStreamRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_STREAM_BODY_MEMBERS(X, Optional)
  QUORVANE_RECORD(UpdateStreamRequest, LenientExtras, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(UpdateStreamRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
