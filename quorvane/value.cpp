/*
 * Copies and compares JSON values by content, and gives numbers and UTF-8 bytes their text forms.
 * An object sits behind a unique_ptr, so copying and equality go through AsObject to reach the map
 * itself, while the variant's own operations serve the other alternatives. The number and
 * character helpers share no state with the value class.
 */
#include "quorvane/value.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace quorvane {

namespace {

template <class F>
std::string Shortest(F f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "+Inf" : "-Inf";
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  std::string scientific(buf, r.ptr);
  // The exponent picks the notation: 123456 prints as "1.23456e+05", so 5 leads to fixed "123456",
  // while a million gives 6 and stays "1e+06".
  const int exp = std::stoi(scientific.substr(scientific.find('e') + 1));
  if (exp < -4 || exp >= 6) return scientific;
  r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace

Value::Value(Object o) : v_(std::make_unique<Object>(std::move(o))) {}

Value::Value(const Value& other) {
  if (const auto* o = other.AsObject()) {
    v_ = std::make_unique<Object>(*o);
  } else {
    std::visit(
        [this](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          // visit compiles this body for the unique_ptr alternative too, where copy assignment
          // would not compile.
          if constexpr (!std::is_same_v<X, std::unique_ptr<Object>>) v_ = x;
        },
        other.v_);
  }
}

Value& Value::operator=(const Value& other) {
  // The copy is complete before the move, so a copy that throws leaves the target unchanged.
  if (this != &other) *this = Value(other);
  return *this;
}

Value::~Value() = default;

const Object* Value::AsObject() const {
  const auto* p = std::get_if<std::unique_ptr<Object>>(&v_);
  return p ? p->get() : nullptr;
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  // Comparing the variants directly would compare pointers, and equal objects held separately
  // would differ.
  if (const auto* o = a.AsObject()) return *o == *b.AsObject();
  return a.v_ == b.v_;
}

std::string FormatShortest(double d) { return Shortest(d); }
std::string FormatShortest(float f) { return Shortest(f); }

std::pair<char32_t, size_t> DecodeUTF8(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
  auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) return {((b0 & 0x1F) << 6) | at(1), 2};
  if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
    const char32_t c = ((b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
    // Refuses overlong forms and surrogates: E0 80 80 would decode to 0, which is below 0x800.
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    const char32_t c = ((b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
  }
  return {0xFFFD, 1};
}

}  // namespace quorvane
