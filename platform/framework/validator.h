// Attribute validators. They run on configuration values that are known
// (never on null or unknown ones) and report on the attribute's path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/types.h"

namespace platform::framework::validator {

struct Request {
  path::Path Path{};
  values::Value ConfigValue{};  // known
};

struct Response {
  diag::Diagnostics Diagnostics{};
};

class Validator {
 public:
  virtual ~Validator() = default;
  // What the value must be, as the error says it: "value must be one of: ...".
  [[nodiscard]] virtual std::string Description() const = 0;
  // The same for documentation, a Markdown sentence: "Allowed values: `a`, `b`."
  [[nodiscard]] virtual std::string MarkdownDescription() const = 0;
  virtual void Validate(const Context& ctx, const Request& req, Response& resp) const = 0;
};

// A validator for attributes of one value type.
template <class ValueType>
struct Of {
  std::shared_ptr<const Validator> impl;
};

using String = Of<types::String>;
using Int64 = Of<types::Int64>;
using Bool = Of<types::Bool>;

}  // namespace platform::framework::validator

namespace platform::framework::stringvalidator {
// The value is one of the given texts (compared exactly).
validator::String OneOf(std::vector<std::string> allowed);
template <class... S>
validator::String OneOf(S&&... allowed) {
  return OneOf(std::vector<std::string>{std::string(std::forward<S>(allowed))...});
}
}  // namespace platform::framework::stringvalidator

namespace platform::framework::int64validator {
validator::Int64 OneOf(std::vector<std::int64_t> allowed);
// min <= value <= max.
validator::Int64 Between(std::int64_t min, std::int64_t max);
}  // namespace platform::framework::int64validator

namespace platform::framework::boolvalidator {
validator::Bool Equals(bool want);
}  // namespace platform::framework::boolvalidator
