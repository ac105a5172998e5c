// JSON: a reader that keeps every value's exact source text, and the writer
// of the wire form (HTML-safe escapes, shortest numbers), for the generic
// value (quorvane/value.h) and the records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvane/error.h"
#include "quorvane/value.h"

namespace quorvane::internal::json {

// The error of a JSON value that does not fit its target: the value's kind
// ("string", "number 5.0", ...), the target type, and for a record member the
// record and the member path ("locations.forward_port").
class UnmarshalTypeError : public ErrorBase {
 public:
  UnmarshalTypeError(std::string value, std::string type, std::string record = {}, std::string field = {})
      : value_(std::move(value)), type_(std::move(type)), record_(std::move(record)), field_(std::move(field)) {}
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
  double number = 0;   // a number's value at 64-bit precision
  std::string string;  // a string's decoded text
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

// Writers of the wire form.
void WriteString(std::string& out, std::string_view s);
void WriteInt(std::string& out, std::int64_t i);
error WriteFloat64(std::string& out, double d);
error WriteFloat32(std::string& out, float f);
error Write(std::string& out, const Value& v);
std::pair<std::string, error> Marshal(const Value& v);

}  // namespace quorvane::internal::json
