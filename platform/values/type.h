// Types of Terraform values. A Type is an immutable value, cheap to copy.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/result.h"

namespace platform::values {

enum class TypeKind { String, Number, Bool, Dynamic, List, Set, Map, Object, Tuple };

class Type;
// Object attribute types by name; looked up by any string-like key.
using NamedTypes = std::map<std::string, Type, std::less<>>;

class Type {
 public:
  Type();  // dynamic
  static Type String();
  static Type Number();
  static Type Bool();
  static Type Dynamic();
  static Type List(Type element);
  static Type Set(Type element);
  static Type Map(Type element);
  static Type Object(NamedTypes attributes);
  static Type Tuple(std::vector<Type> elements);

  [[nodiscard]] TypeKind Kind() const;
  [[nodiscard]] bool IsPrimitive() const;
  [[nodiscard]] bool IsCollection() const;  // list, set or map
  // Element type of a list, set or map (dynamic for any other kind).
  [[nodiscard]] const Type& ElementType() const;
  // Attribute types of an object (empty for any other kind).
  [[nodiscard]] const NamedTypes& AttributeTypes() const;
  // The type of one object attribute, or nullptr.
  [[nodiscard]] const Type* AttributeType(std::string_view name) const;
  [[nodiscard]] const std::vector<Type>& TupleElementTypes() const;

  friend bool operator==(const Type& a, const Type& b);

  // The type's JSON text as the plugin protocol carries it.
  [[nodiscard]] std::string ToJson() const;
  static Result<Type> FromJson(std::string_view text);
  // Short name for messages: "string", "set of string", "object".
  [[nodiscard]] std::string FriendlyName() const;

 private:
  struct Node;
  explicit Type(std::shared_ptr<const Node> node);
  std::shared_ptr<const Node> node_;
};

}  // namespace platform::values
