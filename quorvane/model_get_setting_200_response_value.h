// A setting's value as the get-one and update operations return it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvane/internal/model.h"

// The shapes of a setting value, tried in this order.
#define QUORVANE_SETTING_VALUE_ALTERNATIVES(X) \
  X(ArrayOfAny, std::vector<Value>)            \
  X(Float32, float)                            \
  X(Int64, std::int64_t)                       \
  X(MapmapOfStringAny, Object)                 \
  X(String, std::string)

namespace quorvane {

struct GetSetting200ResponseValue {
  QUORVANE_UNION(GetSetting200ResponseValue, AnyOf, QUORVANE_SETTING_VALUE_ALTERNATIVES)
};

}  // namespace quorvane
