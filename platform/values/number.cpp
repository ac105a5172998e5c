/*
 * Turns integers, doubles and decimal text into one exact form (a sign, a digit string and a power
 * of ten) and turns that form back into text, an int64 or a double. Each value has a single form:
 * the builders strip outer zeros, and zero has no digits, no sign and exponent 0. Equality,
 * ordering and the whole-number test read the fields directly, so a new way of building a Number
 * must normalise in the same manner.
 */
#include "platform/values/number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform::values {

namespace {

// Inclusive limit on a written exponent. Testing it after each digit in Parse keeps the running
// value far from int64 overflow and leaves room to add the point position.
constexpr std::int64_t kMaxExponentMagnitude = 1'000'000'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Number Number::FromUint64(std::uint64_t v) {
  Number n;
  if (v == 0) return n;
  std::string digits = std::to_string(v);
  // The exponent counts all digits, so it is taken before the trailing zeros go: 1200 gives
  // exponent 4 and digits "12", that is 0.12 * 10^4.
  n.exponent_ = static_cast<std::int64_t>(digits.size());
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  n.digits_ = std::move(digits);
  return n;
}

Number Number::FromInt64(std::int64_t v) {
  // The magnitude of INT64_MIN does not fit an int64, so go through uint64.
  const std::uint64_t magnitude = v < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(v)
                                        : static_cast<std::uint64_t>(v);
  Number n = FromUint64(magnitude);
  n.negative_ = v < 0;
  return n;
}

std::optional<Number> Number::FromDouble(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  if (r.ec != std::errc()) return std::nullopt;
  return Parse(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// Collects the digits as if there were no point and counts those before it in point. For
// "-0.0120e3" that gives "00120" and 1; two leading zeros go, leaving point -1, then the trailing
// one, so the result is "12" with exponent -1 + 3 = 2, or -12. ".5" is accepted, "5." and a
// leading '+' are not.
std::optional<Number> Number::Parse(std::string_view text) {
  std::size_t i = 0;
  Number n;
  if (i < text.size() && text[i] == '-') {
    n.negative_ = true;
    ++i;
  }
  std::string digits;
  std::int64_t point = 0;  // digits before the decimal point
  bool any_digit = false;
  while (i < text.size() && IsDigit(text[i])) {
    digits.push_back(text[i++]);
    ++point;
    any_digit = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    bool fraction_digit = false;
    while (i < text.size() && IsDigit(text[i])) {
      digits.push_back(text[i++]);
      fraction_digit = true;
    }
    if (!fraction_digit) return std::nullopt;
    any_digit = true;
  }
  if (!any_digit) return std::nullopt;
  std::int64_t exp = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
    while (i < text.size() && IsDigit(text[i])) {
      exp = exp * 10 + (text[i++] - '0');
      if (exp > kMaxExponentMagnitude) return std::nullopt;
    }
    if (exp_negative) exp = -exp;
  }
  if (i != text.size()) return std::nullopt;
  // Normalise: drop leading zeros (moving the point), then trailing zeros.
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  if (lead == digits.size()) return Number{};  // zero, also "-0"
  digits.erase(0, lead);
  point -= static_cast<std::int64_t>(lead);
  while (digits.back() == '0') digits.pop_back();
  n.digits_ = std::move(digits);
  n.exponent_ = point + exp;
  return n;
}

bool Number::IsInteger() const { return digits_.empty() || exponent_ >= static_cast<std::int64_t>(digits_.size()); }

std::optional<std::int64_t> Number::ToInt64() const {
  if (digits_.empty()) return 0;
  // The exponent is the number of digits before the point. INT64_MAX has 19, so more cannot fit,
  // and the test also bounds the loop below.
  if (!IsInteger() || exponent_ > 19) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (std::int64_t k = 0; k < exponent_; ++k) {
    const unsigned d = k < static_cast<std::int64_t>(digits_.size()) ? static_cast<unsigned>(digits_[k] - '0') : 0U;
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    magnitude = magnitude * 10 + d;
  }
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative_) {
    if (magnitude > kMax + 1) return std::nullopt;
    // Negating while still unsigned lets a magnitude of 2^63 become INT64_MIN without signed
    // overflow.
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

double Number::ToDouble() const {
  if (digits_.empty()) return 0.0;
  if (exponent_ > 400) return negative_ ? -HUGE_VAL : HUGE_VAL;
  if (exponent_ < -400) return negative_ ? -0.0 : 0.0;
  const std::string text = std::string(negative_ ? "-0." : "0.") + digits_ + "e" + std::to_string(exponent_);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars leaves v untouched on a range error; the sign of the exponent tells overflow from
  // underflow.
  if (r.ec == std::errc::result_out_of_range) return exponent_ > 0 ? (negative_ ? -HUGE_VAL : HUGE_VAL) : 0.0;
  return v;
}

bool Number::IsExactDouble() const {
  // 0.1 passes, since its double prints as 0.1 again; 0.1000000000000000000001 reads as the same
  // double and comes back shorter, so it fails. An infinite result gives no Number and fails too.
  const auto back = FromDouble(ToDouble());
  return back && *back == *this;
}

std::string Number::Text() const {
  if (digits_.empty()) return "0";
  std::string out = negative_ ? "-" : "";
  const auto n = static_cast<std::int64_t>(digits_.size());
  // Whole numbers keep plain digits up to a sane length.
  const bool plain_integer = IsInteger() && exponent_ <= 400;
  if (!plain_integer && (exponent_ > 21 || exponent_ < -5)) {
    out += digits_[0];
    if (n > 1) {
      out += '.';
      out.append(digits_, 1);
    }
    const std::int64_t e = exponent_ - 1;
    out += e < 0 ? "e-" : "e+";
    out += std::to_string(e < 0 ? -e : e);
  } else if (exponent_ <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-exponent_), '0') + digits_;
  } else if (exponent_ >= n) {
    out += digits_ + std::string(static_cast<std::size_t>(exponent_ - n), '0');
  } else {
    out += digits_.substr(0, static_cast<std::size_t>(exponent_)) + "." +
           digits_.substr(static_cast<std::size_t>(exponent_));
  }
  return out;
}

std::strong_ordering operator<=>(const Number& a, const Number& b) {
  const int sa = a.digits_.empty() ? 0 : (a.negative_ ? -1 : 1);
  const int sb = b.digits_.empty() ? 0 : (b.negative_ ? -1 : 1);
  if (sa != sb) return sa <=> sb;
  if (sa == 0) return std::strong_ordering::equal;
  // Same sign: compare magnitudes, reversed for negatives.
  std::strong_ordering magnitude = a.exponent_ <=> b.exponent_;
  if (magnitude == std::strong_ordering::equal) {
    // The first digit is never zero, so differing exponents settle the order alone. With equal
    // ones the digits compare as fractions, and text order is right: "12" sorts before "125" as
    // 0.12 is below 0.125.
    const int c = a.digits_.compare(b.digits_);
    magnitude = c <=> 0;
  }
  return sa > 0 ? magnitude : 0 <=> magnitude;
}

}  // namespace platform::values
