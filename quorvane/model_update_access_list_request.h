// The body that updates an access list: the create body's members but
// `meta`, all optional.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_create_access_list_request.h"

namespace quorvane {

struct UpdateAccessListRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_ACCESS_LIST_BODY_MEMBERS(X, Optional)
  QUORVANE_RECORD(UpdateAccessListRequest, LenientExtras, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(UpdateAccessListRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
