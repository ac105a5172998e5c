// The body that updates a redirection host: the create body's members, all
// optional.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_create_redirection_host_request.h"

namespace quorvane {

struct UpdateRedirectionHostRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_REDIRECTION_HOST_BODY_MEMBERS(X, Optional)
  QUORVANE_RECORD(UpdateRedirectionHostRequest, LenientExtras, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(UpdateRedirectionHostRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
