// Semantic equality: an attribute whose server gives a value back in another
// form than it was given (other line ends, 0 for none) says which forms mean
// the same. After a read or an apply the framework keeps the form that
// Terraform already holds (KeepEquals), plan modifiers can tell such a form
// from a change, and a component can tell an update that asks for nothing
// (Unchanged) and record it without a call (Adopted).
#pragma once

#include <memory>

#include "platform/values/value.h"

namespace platform::framework::schema {
struct Schema;
}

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

// Objects of a schema, by the semantic equality of each attribute:

// `value` with each attribute that means the same as the `reference` one
// (the prior state of a read, the plan of an apply) in the reference's form.
// Set elements have no counterpart to compare with and are left as they are.
values::Value KeepEquals(const schema::Schema& schema, const values::Value& value, const values::Value& reference);

// Whether a planned update asks nothing of the server that the prior state
// does not hold already: each known planned value is the prior one or means
// the same. An unknown value, left to the provider, asks nothing.
bool Unchanged(const schema::Schema& schema, const values::Value& planned, const values::Value& prior);

// The new state of an update that needs no call: the planned values, each
// unknown one (inside objects too) the prior state's.
values::Value Adopted(const values::Value& planned, const values::Value& prior);

}  // namespace platform::framework::semantic
