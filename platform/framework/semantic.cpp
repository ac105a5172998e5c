#include "platform/framework/semantic.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform::framework::semantic {

namespace {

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
  [[nodiscard]] bool Equal(const values::Value& a, const values::Value& b) const override { return None(a) && None(b); }

 private:
  [[nodiscard]] bool None(const values::Value& v) const { return v.IsNull() || (v.IsKnown() && none_(v)); }

  Test none_;
};

bool IsZero(const values::Value& v) { return v.AsNumber() == values::Number(); }
bool IsFalse(const values::Value& v) { return !v.AsBool(); }

}  // namespace

bool Equal(const SemanticEquality& equality, const values::Value& a, const values::Value& b) {
  if (a == b) return true;
  if (!equality || a.IsUnknown() || b.IsUnknown()) return false;
  return equality->Equal(a, b);
}

SemanticEquality TextApartFromWhiteSpace() { return std::make_shared<const Text>(); }
SemanticEquality ZeroIsNull() { return std::make_shared<const NoneIsNull>(IsZero); }
SemanticEquality FalseIsNull() { return std::make_shared<const NoneIsNull>(IsFalse); }

}  // namespace platform::framework::semantic
