// The body that updates a proxy host: the create body's members, all optional.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_create_proxy_host_request.h"

namespace quorvane {

struct UpdateProxyHostRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_PROXY_HOST_BODY_MEMBERS(X, Optional)
  QUORVANE_RECORD(UpdateProxyHostRequest, LenientExtras, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(UpdateProxyHostRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
