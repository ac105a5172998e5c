// The body that changes a setting; the value always goes as a string.
#pragma once

#include <string>

#include "quorvane/internal/model.h"
#include "quorvane/model_update_setting_request_meta.h"

namespace quorvane {

struct UpdateSettingRequest {
#define QUORVANE_MEMBERS(X) X(Value, "value", std::string, Optional) X(Meta, "meta", UpdateSettingRequestMeta, Optional)
  QUORVANE_RECORD(UpdateSettingRequest, LenientExtras, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(UpdateSettingRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
