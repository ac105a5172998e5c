// One setting of the settings list.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_get_setting_200_response.h"
#include "quorvane/model_get_settings_200_response_inner_value.h"

namespace quorvane {

// Reuses the shared setting list and swaps in its own value wrapper, so a list entry and a single
// setting agree on the other four members.
struct GetSettings200ResponseInner {
// The two wrappers share their alternatives but are distinct C++ types.
#define QUORVANE_MEMBERS(X) QUORVANE_SETTING_MEMBERS(X, GetSettings200ResponseInnerValue)
  QUORVANE_RECORD(GetSettings200ResponseInner, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
