// Semantic equality: an attribute whose server gives a value back in another
// form than it was given (other line ends, 0 for none) says which forms mean
// the same. After a read or an apply the framework keeps the form that
// Terraform already holds, plan modifiers can tell such a form from a
// change, and a component can tell an update that asks for nothing.
#pragma once

#include <memory>

#include "platform/values/value.h"

namespace platform::framework::semantic {

class Equality {
 public:
  virtual ~Equality() = default;
  // Whether two values of the attribute's type, each known or null and not
  // identical, mean the same.
  [[nodiscard]] virtual bool Equal(const values::Value& a, const values::Value& b) const = 0;
};

using SemanticEquality = std::shared_ptr<const Equality>;

// Whether the two values are identical or mean the same by `equality` (none:
// only identical values do). An unknown value means the same as nothing but
// itself.
bool Equal(const SemanticEquality& equality, const values::Value& a, const values::Value& b);

// Texts with the same characters apart from white space: other line ends,
// other wrapping, white space at either end (PEM texts, which a server may
// give back reformatted). Null equals only null.
SemanticEquality TextApartFromWhiteSpace();
// Whole numbers for which 0 says "none": 0 and null mean the same.
SemanticEquality ZeroIsNull();
// Flags for which false says "none": false and null mean the same.
SemanticEquality FalseIsNull();

}  // namespace platform::framework::semantic
