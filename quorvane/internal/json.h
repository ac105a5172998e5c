// JSON: the generic value type, a reader that keeps every value's exact source
// text, and the writer of the wire form (HTML-safe escapes, shortest numbers).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quorvane/error.h"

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
  Value(std::nullptr_t) {}  // NOLINT
  Value(bool b) : v_(b) {}  // NOLINT
  Value(double d) : v_(d) {}  // NOLINT
  Value(int i) : v_(static_cast<double>(i)) {}  // NOLINT
  Value(std::int64_t i) : v_(static_cast<double>(i)) {}  // NOLINT
  Value(std::string s) : v_(std::move(s)) {}  // NOLINT
  Value(const char* s) : v_(std::string(s)) {}  // NOLINT
  Value(Array a) : v_(std::move(a)) {}  // NOLINT
  Value(Object o);  // NOLINT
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

namespace json {

// The error of a JSON value that does not fit its target: the value's kind
// ("string", "number 5.0", ...), the target type, and for a record member the
// record and the member path ("locations.forward_port").
class UnmarshalTypeError : public ErrorBase {
 public:
  UnmarshalTypeError(std::string value, std::string type, std::string record = {},
                     std::string field = {})
      : value_(std::move(value)), type_(std::move(type)), record_(std::move(record)),
        field_(std::move(field)) {}
  [[nodiscard]] std::string Error() const override;
  // The same error seen from an enclosing record's member `member`.
  [[nodiscard]] error Within(std::string_view record, std::string_view member) const;

 private:
  std::string value_, type_, record_, field_;
};

// A parsed JSON value: its kind, its exact source text and its contents.
// Object members keep their input order, duplicates included.
struct Node {
  // Declared here and defaulted below, where Node is complete: the member
  // lists hold Node itself.
  Node();
  Node(const Node&);
  Node(Node&&) noexcept;
  Node& operator=(const Node&);
  Node& operator=(Node&&) noexcept;
  ~Node();

  Value::Kind kind = Value::Kind::Null;
  std::string_view text;
  bool boolean = false;
  double number = 0;     // a number's value at 64-bit precision
  std::string string;    // a string's decoded text
  std::vector<Node> items;
  std::vector<std::pair<std::string, Node>> members;

  // The kind as the type errors write it ("number 5.0" for numbers).
  [[nodiscard]] std::string Describe() const;
};

inline Node::Node() = default;
inline Node::Node(const Node&) = default;
inline Node::Node(Node&&) noexcept = default;
inline Node& Node::operator=(const Node&) = default;
inline Node& Node::operator=(Node&&) noexcept = default;
inline Node::~Node() = default;

// Parses one JSON value with nothing but white space around it. `text` must
// outlive the node. Syntax errors and numbers beyond the 64-bit floating
// range fail.
std::pair<Node, error> Parse(std::string_view text);

// The generic value of a node; a repeated member name keeps the later value.
Value ToValue(const Node& node);

// Decodes one UTF-8 sequence at s[i], i below s.size(): the code point and
// its length, or U+FFFD and 1 for a byte that starts no valid sequence.
std::pair<char32_t, size_t> DecodeUTF8(std::string_view s, size_t i);

// Writers of the wire form.
void WriteString(std::string& out, std::string_view s);
void WriteInt(std::string& out, std::int64_t i);
error WriteFloat64(std::string& out, double d);
error WriteFloat32(std::string& out, float f);
error Write(std::string& out, const Value& v);
std::pair<std::string, error> Marshal(const Value& v);

}  // namespace json
}  // namespace quorvane
