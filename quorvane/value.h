// The generic JSON value, which the records' free-form members hold (`meta`),
// and the text forms that the records give values and that callers match:
// numbers at their shortest, characters decoded from UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorvane {

class Value;
using Array = std::vector<Value>;
// A free-form JSON object: member name to generic value, names sorted.
using Object = std::map<std::string, Value>;

// A generic JSON value. Every number is held as a 64-bit floating value.
class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Value() = default;
  Value(std::nullptr_t) {}                               // NOLINT(google-explicit-constructor)
  Value(bool b) : v_(b) {}                               // NOLINT(google-explicit-constructor)
  Value(double d) : v_(d) {}                             // NOLINT(google-explicit-constructor)
  Value(int i) : v_(static_cast<double>(i)) {}           // NOLINT(google-explicit-constructor)
  Value(std::int64_t i) : v_(static_cast<double>(i)) {}  // NOLINT(google-explicit-constructor)
  Value(std::string s) : v_(std::move(s)) {}             // NOLINT(google-explicit-constructor)
  Value(const char* s) : v_(std::string(s)) {}           // NOLINT(google-explicit-constructor)
  Value(Array a) : v_(std::move(a)) {}                   // NOLINT(google-explicit-constructor)
  Value(Object o);                                       // NOLINT(google-explicit-constructor)
  Value(const Value& other);
  Value(Value&&) noexcept = default;
  Value& operator=(const Value& other);
  Value& operator=(Value&&) noexcept = default;
  ~Value();

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(v_.index()); }
  [[nodiscard]] bool IsNull() const { return kind() == Kind::Null; }
  [[nodiscard]] const bool* AsBool() const { return std::get_if<bool>(&v_); }
  [[nodiscard]] const double* AsNumber() const { return std::get_if<double>(&v_); }
  [[nodiscard]] const std::string* AsString() const { return std::get_if<std::string>(&v_); }
  [[nodiscard]] const Array* AsArray() const { return std::get_if<Array>(&v_); }
  [[nodiscard]] const Object* AsObject() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, double, std::string, Array, std::unique_ptr<Object>> v_;
};

// The shortest text that reads back as the same number: fixed notation for
// decimal exponents from -4 to 5, scientific otherwise ("1e+06"); "NaN",
// "+Inf" and "-Inf".
std::string FormatShortest(double d);
std::string FormatShortest(float f);

// Decodes one UTF-8 sequence at s[i], i below s.size(): the code point and
// its length, or U+FFFD and 1 for a byte that starts no valid sequence.
std::pair<char32_t, size_t> DecodeUTF8(std::string_view s, size_t i);

}  // namespace quorvane
