// Terraform values: a type plus null, unknown or known content. Values are
// immutable and cheap to copy (the content is shared).
//
// Sets are kept in one canonical order without duplicate known elements, so
// that equality ignores the order in which set elements arrived.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/number.h"
#include "platform/values/type.h"

namespace platform::values {

class Value;
// Map members or object attributes by name; looked up by any string-like key.
using NamedValues = std::map<std::string, Value, std::less<>>;

class Value {
 public:
  Value();  // null of the dynamic type

  static Value Null(Type type);
  static Value Unknown(Type type);
  static Value String(std::string s);
  static Value Num(Number n);
  static Value Int(std::int64_t i);
  static Value Bool(bool b);
  // Elements must conform to the element type (see Conforms).
  static Value List(Type element, std::vector<Value> elements);
  static Value Set(Type element, std::vector<Value> elements);
  static Value Map(Type element, NamedValues elements);
  // An object whose type is made from its members' types.
  static Value Object(NamedValues attributes);
  // An object of the given type: missing attributes are null, members the
  // type does not have are dropped.
  static Value Object(const Type& type, NamedValues attributes);
  static Value Tuple(std::vector<Value> elements);

  [[nodiscard]] const Type& GetType() const { return type_; }
  [[nodiscard]] bool IsNull() const { return state_ == State::Null; }
  [[nodiscard]] bool IsUnknown() const { return state_ == State::Unknown; }
  [[nodiscard]] bool IsKnown() const { return state_ == State::Known; }
  // Known, and so is everything inside it.
  [[nodiscard]] bool IsWhollyKnown() const;

  // Content accessors; each gives the zero content for null, unknown or a
  // value of another kind.
  [[nodiscard]] const std::string& AsString() const;
  [[nodiscard]] const Number& AsNumber() const;
  [[nodiscard]] bool AsBool() const;
  // Elements of a list, set or tuple.
  [[nodiscard]] const std::vector<Value>& Elements() const;
  // Members of a map or attributes of an object.
  [[nodiscard]] const NamedValues& Members() const;
  // One attribute of a known object, or nullptr.
  [[nodiscard]] const Value* Attribute(std::string_view name) const;
  // One attribute of an object by its type: the member of a known object,
  // null inside a null object and unknown inside an unknown one, each of
  // the attribute's type (a null of no type if the type lacks the name).
  [[nodiscard]] Value AttributeValue(std::string_view name) const;
  // A copy of this known object with one attribute replaced.
  [[nodiscard]] Value WithAttribute(const std::string& name, Value v) const;

  // Whether the value fits the type (dynamic accepts any value; a value
  // conforms to its own type).
  [[nodiscard]] bool Conforms(const Type& type) const;
  // The same value with every unknown inside it (or itself) made null.
  [[nodiscard]] Value UnknownsAsNull() const;

  friend bool operator==(const Value& a, const Value& b) { return Compare(a, b) == 0; }
  // A total order over values: by type, then null < unknown < known, then
  // content.
  friend int Compare(const Value& a, const Value& b);

 private:
  enum class State { Null, Unknown, Known };
  struct Payload;
  Value(Type type, State state, std::shared_ptr<const Payload> payload);

  Type type_;
  State state_ = State::Null;
  std::shared_ptr<const Payload> payload_;
};

}  // namespace platform::values
