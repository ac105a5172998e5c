// MessagePack form of values as the plugin protocol's DynamicValue carries
// them, always read and written against a type.
#pragma once

#include <string>
#include <string_view>

#include "platform/values/result.h"
#include "platform/values/type.h"
#include "platform/values/value.h"

namespace platform::values {

// Fails when the value does not conform to the type.
Result<std::string> EncodeMsgpack(const Value& value, const Type& type);
// Fails on malformed bytes, a shape that does not fit the type, or bytes
// left over after the value.
Result<Value> DecodeMsgpack(std::string_view bytes, const Type& type);

}  // namespace platform::values
