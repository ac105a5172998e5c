// Attribute values that components keep in their state records. Each is
// null, unknown or known; reading the content of a null or unknown value
// gives the zero content ("", 0, false, no elements).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/diag.h"
#include "platform/log/log.h"
#include "platform/values/value.h"

namespace platform::framework {

// The request context of every framework call: carries the log fields.
using Context = log::Context;

template <class T>
struct Converter;

}  // namespace platform::framework

namespace platform::framework::types {

// Attribute types. A 64-bit integer is a number on the wire.
values::Type StringType();
values::Type Int64Type();
values::Type BoolType();
values::Type SetType(values::Type element);
values::Type MapType(values::Type element);
values::Type ObjectType(values::NamedTypes attributes);

// Common shape of String, Int64 and Bool.
template <class Self, class Content>
// NOLINTNEXTLINE(bugprone-crtp-constructor-accessibility): String{} and the records that hold one are aggregates
class Scalar {
 public:
  static Self Null() { return Self{}; }
  static Self Unknown() {
    Self s;
    s.state_ = State::Unknown;
    return s;
  }
  static Self Value(Content content) {
    Self s;
    s.state_ = State::Known;
    s.content_ = std::move(content);
    return s;
  }

  [[nodiscard]] bool IsNull() const { return state_ == State::Null; }
  [[nodiscard]] bool IsUnknown() const { return state_ == State::Unknown; }
  // Neither null nor unknown.
  [[nodiscard]] bool IsKnown() const { return state_ == State::Known; }

  friend bool operator==(const Scalar&, const Scalar&) = default;

 protected:
  enum class State { Null, Unknown, Known };
  State state_ = State::Null;
  Content content_{};
};

class String : public Scalar<String, std::string> {
 public:
  [[nodiscard]] const std::string& ValueString() const { return content_; }
  [[nodiscard]] values::Value ToValue() const;
};

class Int64 : public Scalar<Int64, std::int64_t> {
 public:
  [[nodiscard]] std::int64_t ValueInt64() const { return content_; }
  [[nodiscard]] values::Value ToValue() const;
};

class Bool : public Scalar<Bool, bool> {
 public:
  [[nodiscard]] bool ValueBool() const { return content_; }
  [[nodiscard]] values::Value ToValue() const;
};

// Common shape of Set, Map and Object: a wrapped value of their kind. A
// default-constructed one is null without a type yet; it takes the type of
// the attribute it is stored into.
class Composite {
 public:
  [[nodiscard]] bool IsNull() const { return raw_.IsNull(); }
  [[nodiscard]] bool IsUnknown() const { return raw_.IsUnknown(); }
  [[nodiscard]] bool HasType() const { return typed_; }
  [[nodiscard]] const values::Value& ToValue() const { return raw_; }

  friend bool operator==(const Composite&, const Composite&) = default;

 protected:
  Composite() = default;
  explicit Composite(values::Value raw) : raw_(std::move(raw)), typed_(true) {}
  values::Value raw_;
  bool typed_ = false;

  template <class T>
  friend struct framework::Converter;
};

class Set : public Composite {
 public:
  Set() = default;
  static Set Null(values::Type element) { return Set(values::Value::Null(values::Type::Set(std::move(element)))); }
  static Set Unknown(values::Type element) {
    return Set(values::Value::Unknown(values::Type::Set(std::move(element))));
  }
  // A known empty set.
  static Set Empty(values::Type element) { return Set(values::Value::Set(std::move(element), {})); }

  [[nodiscard]] const values::Type& ElementType() const { return raw_.GetType().ElementType(); }
  [[nodiscard]] const std::vector<values::Value>& Elements() const { return raw_.Elements(); }

  // Reads the elements into `out` (strings, integers, bools, attribute
  // values or records). A null set gives no elements and no diagnostic; an
  // unknown set gives no elements and one error.
  template <class T>
  diag::Diagnostics ElementsAs(const Context& ctx, std::vector<T>& out) const;

 private:
  explicit Set(values::Value raw) : Composite(std::move(raw)) {}
  friend std::pair<Set, diag::Diagnostics> SetValue(values::Type element, std::vector<values::Value> elements);
  template <class T>
  friend struct framework::Converter;
};

class Map : public Composite {
 public:
  Map() = default;
  static Map Null(values::Type element) { return Map(values::Value::Null(values::Type::Map(std::move(element)))); }
  static Map Unknown(values::Type element) {
    return Map(values::Value::Unknown(values::Type::Map(std::move(element))));
  }

  [[nodiscard]] const values::Type& ElementType() const { return raw_.GetType().ElementType(); }
  [[nodiscard]] const values::NamedValues& Elements() const { return raw_.Members(); }

  // Like Set::ElementsAs.
  template <class T>
  diag::Diagnostics ElementsAs(const Context& ctx, std::map<std::string, T>& out) const;

 private:
  explicit Map(values::Value raw) : Composite(std::move(raw)) {}
  friend std::pair<Map, diag::Diagnostics> MapValue(values::Type element, values::NamedValues elements);
  template <class T>
  friend struct framework::Converter;
};

class Object : public Composite {
 public:
  Object() = default;
  static Object Null(values::Type type) { return Object(values::Value::Null(std::move(type))); }
  static Object Unknown(values::Type type) { return Object(values::Value::Unknown(std::move(type))); }

  [[nodiscard]] const values::NamedTypes& AttributeTypes() const { return raw_.GetType().AttributeTypes(); }
  [[nodiscard]] const values::NamedValues& Attributes() const { return raw_.Members(); }

  // Reads the object into a record. A null or unknown object is an error.
  template <class R>
  diag::Diagnostics As(const Context& ctx, R& out) const;

 private:
  explicit Object(values::Value raw) : Composite(std::move(raw)) {}
  friend std::pair<Object, diag::Diagnostics> ObjectValue(const values::Type& type, values::NamedValues attributes);
  template <class T>
  friend struct framework::Converter;
};

// Constructors from values; elements that do not fit the type are errors
// (the result is then unknown).
std::pair<Set, diag::Diagnostics> SetValue(values::Type element, std::vector<values::Value> elements);
std::pair<Map, diag::Diagnostics> MapValue(values::Type element, values::NamedValues elements);
std::pair<Object, diag::Diagnostics> ObjectValue(const values::Type& type, values::NamedValues attributes);

// Constructors from C++ data: strings, integers, bools, attribute values or
// records (which become objects of the element type).
template <class T>
std::pair<Set, diag::Diagnostics> SetValueFrom(const Context& ctx, values::Type element, const std::vector<T>& items);
template <class T>
std::pair<Map, diag::Diagnostics> MapValueFrom(const Context& ctx, values::Type element,
                                               const std::map<std::string, T>& items);
template <class R>
std::pair<Object, diag::Diagnostics> ObjectValueFrom(const Context& ctx, const values::Type& type, const R& record);

}  // namespace platform::framework::types

#include "platform/framework/convert.h"  // IWYU pragma: export
