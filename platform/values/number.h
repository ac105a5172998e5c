// An exact decimal number. Integers of any size and decimal fractions keep
// every digit; doubles enter as the shortest text that reads back as them.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::values {

class Number {
 public:
  Number() = default;  // zero
  static Number FromInt64(std::int64_t v);
  static Number FromUint64(std::uint64_t v);
  // Fails for NaN and infinities.
  static std::optional<Number> FromDouble(double v);
  // Decimal text: optional '-', digits, optional fraction, optional exponent.
  static std::optional<Number> Parse(std::string_view text);

  // The value when it is a whole number within the int64 range.
  [[nodiscard]] std::optional<std::int64_t> ToInt64() const;
  // The nearest double (infinite when out of range).
  [[nodiscard]] double ToDouble() const;
  // True when a double holds exactly this value as its shortest text.
  [[nodiscard]] bool IsExactDouble() const;
  [[nodiscard]] bool IsInteger() const;
  // Canonical decimal text: plain digits for moderate exponents, otherwise
  // mantissa 'e' exponent.
  [[nodiscard]] std::string Text() const;

  friend bool operator==(const Number&, const Number&) = default;
  friend std::strong_ordering operator<=>(const Number& a, const Number& b);

 private:
  // value = (negative ? -1 : 1) * 0.digits * 10^exponent; digits has no
  // leading or trailing zeros; zero is an empty digit string.
  bool negative_ = false;
  std::string digits_;
  std::int64_t exponent_ = 0;
};

}  // namespace platform::values
