// One setting as the get-one and update operations return it.
#pragma once

#include <string>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_setting_200_response_value.h"

// The members of both setting replies, with the value's wrapper type.
#define QUORVANE_SETTING_MEMBERS(X, VALUE)               \
  X(Id, "id", std::string, Required)                     \
  X(Name, "name", std::string, Required)                 \
  X(Description, "description", std::string, Required)   \
  X(Value, "value", VALUE, Required)                     \
  X(Meta, "meta", Object, Required)

namespace quorvane {

struct GetSetting200Response {
#define QUORVANE_MEMBERS(X) QUORVANE_SETTING_MEMBERS(X, GetSetting200ResponseValue)
  QUORVANE_RECORD(GetSetting200Response, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
