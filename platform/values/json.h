// JSON form of values: the raw state Terraform stores (no unknowns).
#pragma once

#include <string_view>

#include "platform/values/result.h"
#include "platform/values/type.h"
#include "platform/values/value.h"

namespace platform::values {

struct JsonOptions {
  // Skip object members the type does not have (state written by an older
  // schema) instead of failing.
  bool ignore_unknown_attributes = false;
};

// Numbers keep their full text; a missing object attribute is null.
Result<Value> DecodeJson(std::string_view text, const Type& type, JsonOptions options = {});

}  // namespace platform::values
