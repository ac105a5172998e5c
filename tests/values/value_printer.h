// Readable test failure output for values.
#pragma once

#include <ostream>

#include "platform/values/value.h"

namespace platform::values {

// Writes a value as short text for GoogleTest, which finds this overload through the namespace of
// its argument. Null and unknown are handled before the switch because they have no content to
// read, whatever their type; containers call the function again for each element or member.
inline void PrintTo(const Value& v, std::ostream* os) {
  if (v.IsNull()) {
    *os << "null";
    return;
  }
  if (v.IsUnknown()) {
    *os << "unknown";
    return;
  }
  switch (v.GetType().Kind()) {
    case TypeKind::String: *os << '"' << v.AsString() << '"'; return;
    case TypeKind::Number: *os << v.AsNumber().Text(); return;
    case TypeKind::Bool: *os << (v.AsBool() ? "true" : "false"); return;
    case TypeKind::List:
    case TypeKind::Set:
    case TypeKind::Tuple: {
      *os << (v.GetType().Kind() == TypeKind::Set ? "set[" : "[");
      const char* sep = "";
      for (const auto& e : v.Elements()) {
        *os << sep;
        PrintTo(e, os);
        sep = ", ";
      }
      *os << ']';
      return;
    }
    // Every kind without a case of its own lands here and is read through Members().
    default: {
      *os << '{';
      const char* sep = "";
      for (const auto& [k, m] : v.Members()) {
        *os << sep << k << ": ";
        PrintTo(m, os);
        sep = ", ";
      }
      *os << '}';
    }
  }
}

}  // namespace platform::values
