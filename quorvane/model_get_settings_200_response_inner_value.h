// A setting's value in the settings list.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_get_setting_200_response_value.h"

namespace quorvane {

struct GetSettings200ResponseInnerValue {
  QUORVANE_UNION(GetSettings200ResponseInnerValue, AnyOf, QUORVANE_SETTING_VALUE_ALTERNATIVES)
};

}  // namespace quorvane
