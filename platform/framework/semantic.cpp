/*
 * Decides when two differing attribute values mean the same, and applies that to whole schema
 * objects. The free Equal settles identical and unknown values itself and hands the rest to the
 * attribute's rule object, built by one of the factories below. KeepEquals and Unchanged pair
 * members by name and recurse into known single nested objects, asking Equal about the others.
 * Adopted needs no schema: it follows the values' own types to fill unknown planned values from
 * the prior state.
 */
#include "platform/framework/semantic.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "platform/framework/schema.h"

namespace platform::framework::semantic {

namespace {

// std::isspace is undefined for negative arguments other than EOF, and a plain char of a non-ASCII
// text can be negative, hence the cast.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

class Text : public Equality {
 public:
  [[nodiscard]] bool Equal(const values::Value& a, const values::Value& b) const override {
    if (!a.IsKnown() || !b.IsKnown()) return false;
    const std::string_view x = a.AsString();
    const std::string_view y = b.AsString();
    auto xi = x.begin();
    auto yi = y.begin();
    for (;;) {
      xi = std::find_if_not(xi, x.end(), IsSpace);
      yi = std::find_if_not(yi, y.end(), IsSpace);
      // Tested before either iterator is read. Both texts must run out together: "a b" and "ab\n"
      // are equal, while "ab" and "abc" stop with c left over and differ.
      if (xi == x.end() || yi == y.end()) return xi == x.end() && yi == y.end();
      if (*xi++ != *yi++) return false;
    }
  }
};

// Values for which one known content says "none": it and null mean the
// same.
class NoneIsNull : public Equality {
 public:
  using Test = bool (*)(const values::Value&);
  explicit NoneIsNull(Test none) : none_(none) {}
  // Identical values never get here through the free Equal, so what remains is 0 against null
  // (true) or 5 against null (false).
  [[nodiscard]] bool Equal(const values::Value& a, const values::Value& b) const override { return None(a) && None(b); }

 private:
  // The test reads the content, so it runs on known values only.
  [[nodiscard]] bool None(const values::Value& v) const { return v.IsNull() || (v.IsKnown() && none_(v)); }

  Test none_;
};

bool IsZero(const values::Value& v) { return v.AsNumber() == values::Number(); }
bool IsFalse(const values::Value& v) { return !v.AsBool(); }

using schema::Attribute;
using schema::AttributeKind;
using values::Value;
using Attributes = std::vector<Attribute>;

// Whether two objects (the root, or single nested values) are both known,
// so that their members can be compared.
bool BothKnown(const Value& a, const Value& b) { return a.IsKnown() && b.IsKnown(); }

Value KeepEqualAttributes(const Attributes& attrs, const Value& value, const Value& reference) {
  if (!BothKnown(value, reference)) return value;
  auto members = value.Members();
  for (const auto& a : attrs) {
    const Value r = reference.AttributeValue(a.Name());
    // insert leaves an existing member alone and adds a null for an absent one, so a missing
    // number can still take the reference's 0 under ZeroIsNull.
    Value& v = members.insert({a.Name(), Value::Null(a.Type())}).first->second;
    if (a.Kind() == AttributeKind::SingleNested) {
      v = KeepEqualAttributes(a.NestedAttributes(), v, r);
    } else if (v != r && Equal(a.SemanticEquality(), v, r)) {
      v = r;
    }
  }
  return Value::Object(value.GetType(), std::move(members));
}

bool UnchangedAttributes(const Attributes& attrs, const Value& planned, const Value& prior) {
  return std::all_of(attrs.begin(), attrs.end(), [&](const Attribute& a) {
    const Value p = planned.AttributeValue(a.Name());
    const Value s = prior.AttributeValue(a.Name());
    if (p.IsUnknown()) return true;
    if (a.Kind() == AttributeKind::SingleNested && BothKnown(p, s))
      return UnchangedAttributes(a.NestedAttributes(), p, s);
    return Equal(a.SemanticEquality(), p, s);
  });
}

}  // namespace

bool Equal(const SemanticEquality& equality, const values::Value& a, const values::Value& b) {
  if (a == b) return true;
  if (!equality || a.IsUnknown() || b.IsUnknown()) return false;
  return equality->Equal(a, b);
}

SemanticEquality TextApartFromWhiteSpace() { return std::make_shared<const Text>(); }
SemanticEquality ZeroIsNull() { return std::make_shared<const NoneIsNull>(IsZero); }
SemanticEquality FalseIsNull() { return std::make_shared<const NoneIsNull>(IsFalse); }

Value KeepEquals(const schema::Schema& schema, const Value& value, const Value& reference) {
  return KeepEqualAttributes(schema.Attributes, value, reference);
}

bool Unchanged(const schema::Schema& schema, const Value& planned, const Value& prior) {
  return BothKnown(planned, prior) && UnchangedAttributes(schema.Attributes, planned, prior);
}

// A plan {a: 1, b: unknown} over a prior {a: 0, b: 7} gives {a: 1, b: 7}. Only objects are
// entered; a known set stays as planned.
Value Adopted(const Value& planned, const Value& prior) {
  if (planned.IsUnknown()) return prior;
  if (!planned.IsKnown() || !prior.IsKnown() || planned.GetType().Kind() != values::TypeKind::Object) return planned;
  auto members = planned.Members();
  for (auto& [name, v] : members) v = Adopted(v, prior.AttributeValue(name));
  return Value::Object(planned.GetType(), std::move(members));
}

}  // namespace platform::framework::semantic
