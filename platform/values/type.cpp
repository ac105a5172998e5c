/*
 * Describes types as trees of immutable, shared nodes and converts them to and from JSON text. The
 * factory functions fill the nodes, and a Type is only a pointer to one, so copying it shares the
 * tree. Accessors asked about the wrong kind answer with an empty or dynamic default instead of
 * failing. ToJson and FromJson go through a JSON tree that a pair of recursive helpers write and
 * read.
 */
#include "platform/values/type.h"

#include <nlohmann/json.hpp>

namespace platform::values {

// Which fields are filled depends on kind: primitives and dynamic leave both containers empty.
// Copies of a Type share the node, so it stays const once built.
struct Type::Node {
  TypeKind kind = TypeKind::Dynamic;
  std::vector<Type> elements;  // one for collections, n for tuples
  NamedTypes attributes;       // objects
};

namespace {

// Limits the recursion in FromJsonTree. The outermost type is at depth 0, so 64 lists around a
// string pass and 65 fail.
constexpr int kMaxTypeDepth = 64;

const std::vector<Type>& NoTypes() {
  static const std::vector<Type> none;
  return none;
}

const NamedTypes& NoAttributes() {
  static const NamedTypes none;
  return none;
}

std::string_view PrimitiveName(TypeKind kind) {
  switch (kind) {
    case TypeKind::String: return "string";
    case TypeKind::Number: return "number";
    case TypeKind::Bool: return "bool";
    case TypeKind::Dynamic: return "dynamic";
    default: return "";
  }
}

std::string_view CollectionName(TypeKind kind) {
  switch (kind) {
    case TypeKind::List: return "list";
    case TypeKind::Set: return "set";
    case TypeKind::Map: return "map";
    default: return "";
  }
}

// A list of strings becomes ["list","string"], and an object with one number becomes
// ["object",{"size":"number"}]. Attribute names come out sorted, so equal types give equal text;
// CompareTypes in value.cpp orders types by it.
nlohmann::json ToJsonTree(const Type& t) {
  switch (t.Kind()) {
    case TypeKind::String:
    case TypeKind::Number:
    case TypeKind::Bool:
    case TypeKind::Dynamic: return std::string(PrimitiveName(t.Kind()));
    case TypeKind::List:
    case TypeKind::Set:
    case TypeKind::Map:
      return nlohmann::json::array({std::string(CollectionName(t.Kind())), ToJsonTree(t.ElementType())});
    case TypeKind::Object: {
      nlohmann::json attrs = nlohmann::json::object();
      for (const auto& [name, at] : t.AttributeTypes()) attrs[name] = ToJsonTree(at);
      return nlohmann::json::array({"object", std::move(attrs)});
    }
    case TypeKind::Tuple: {
      nlohmann::json elems = nlohmann::json::array();
      for (const auto& et : t.TupleElementTypes()) elems.push_back(ToJsonTree(et));
      return nlohmann::json::array({"tuple", std::move(elems)});
    }
  }
  return nullptr;
}

Result<Type> FromJsonTree(const nlohmann::json& j, int depth) {
  if (depth > kMaxTypeDepth) return MakeError("type is nested too deeply");
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "string") return Type::String();
    if (s == "number") return Type::Number();
    if (s == "bool") return Type::Bool();
    if (s == "dynamic") return Type::Dynamic();
    return MakeError("unknown primitive type \"" + s + "\"");
  }
  // The array and size tests come first because indexing a const JSON array past its end is
  // undefined.
  if (!j.is_array() || j.size() != 2 || !j[0].is_string()) return MakeError("invalid type JSON");
  const auto& kind = j[0].get_ref<const std::string&>();
  if (kind == "list" || kind == "set" || kind == "map") {
    auto element = FromJsonTree(j[1], depth + 1);
    // An error from any depth is passed up unchanged, so one bad part fails the whole type.
    if (!element) return element;
    if (kind == "list") return Type::List(*element);
    if (kind == "set") return Type::Set(*element);
    return Type::Map(*element);
  }
  if (kind == "object") {
    if (!j[1].is_object()) return MakeError("object type needs an object of attribute types");
    NamedTypes attrs;
    for (const auto& [name, type_json] : j[1].items()) {
      auto at = FromJsonTree(type_json, depth + 1);
      if (!at) return at;
      attrs.emplace(name, *at);
    }
    return Type::Object(std::move(attrs));
  }
  if (kind == "tuple") {
    if (!j[1].is_array()) return MakeError("tuple type needs an array of element types");
    std::vector<Type> elems;
    for (const auto& type_json : j[1]) {
      auto et = FromJsonTree(type_json, depth + 1);
      if (!et) return et;
      elems.push_back(*et);
    }
    return Type::Tuple(std::move(elems));
  }
  return MakeError("unknown type kind \"" + kind + "\"");
}

}  // namespace

// A default-built type shares the dynamic node, so Kind() can read node_ without a null test. A
// moved-from Type has no node and must be assigned again before it is asked for anything.
Type::Type() : Type(Dynamic()) {}
Type::Type(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

Type Type::String() {
  // One node serves every type made here, so comparing two of them ends at the pointer test in
  // operator==.
  static const Type t(std::make_shared<const Node>(Node{TypeKind::String, {}, {}}));
  return t;
}
Type Type::Number() {
  static const Type t(std::make_shared<const Node>(Node{TypeKind::Number, {}, {}}));
  return t;
}
Type Type::Bool() {
  static const Type t(std::make_shared<const Node>(Node{TypeKind::Bool, {}, {}}));
  return t;
}
Type Type::Dynamic() {
  static const Type t(std::make_shared<const Node>(Node{TypeKind::Dynamic, {}, {}}));
  return t;
}
Type Type::List(Type element) {
  // ElementType takes the front of this vector for the three collection kinds, so it must hold
  // exactly one type.
  return Type(std::make_shared<const Node>(Node{TypeKind::List, {std::move(element)}, {}}));
}
Type Type::Set(Type element) {
  return Type(std::make_shared<const Node>(Node{TypeKind::Set, {std::move(element)}, {}}));
}
Type Type::Map(Type element) {
  return Type(std::make_shared<const Node>(Node{TypeKind::Map, {std::move(element)}, {}}));
}
Type Type::Object(NamedTypes attributes) {
  return Type(std::make_shared<const Node>(Node{TypeKind::Object, {}, std::move(attributes)}));
}
Type Type::Tuple(std::vector<Type> elements) {
  return Type(std::make_shared<const Node>(Node{TypeKind::Tuple, std::move(elements), {}}));
}

TypeKind Type::Kind() const { return node_->kind; }

bool Type::IsPrimitive() const {
  const auto k = Kind();
  return k == TypeKind::String || k == TypeKind::Number || k == TypeKind::Bool;
}

bool Type::IsCollection() const {
  const auto k = Kind();
  return k == TypeKind::List || k == TypeKind::Set || k == TypeKind::Map;
}

const Type& Type::ElementType() const {
  if (IsCollection()) return node_->elements.front();
  static const Type dynamic;
  return dynamic;
}

const NamedTypes& Type::AttributeTypes() const {
  return Kind() == TypeKind::Object ? node_->attributes : NoAttributes();
}

// The pointer leads into the shared node and is good only while some Type still holds that node.
// For a kind other than object the map is empty, so the answer is nullptr.
const Type* Type::AttributeType(std::string_view name) const {
  const auto& attrs = AttributeTypes();
  const auto it = attrs.find(name);
  return it == attrs.end() ? nullptr : &it->second;
}

const std::vector<Type>& Type::TupleElementTypes() const {
  return Kind() == TypeKind::Tuple ? node_->elements : NoTypes();
}

bool operator==(const Type& a, const Type& b) {
  // A shared node settles it at once; otherwise the comparison walks both trees, as the containers
  // compare their Types with this same operator.
  if (a.node_ == b.node_) return true;
  return a.node_->kind == b.node_->kind && a.node_->elements == b.node_->elements &&
         a.node_->attributes == b.node_->attributes;
}

std::string Type::ToJson() const { return ToJsonTree(*this).dump(); }

Result<Type> Type::FromJson(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value instead of a throw.
  const auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return MakeError("type JSON does not parse");
  return FromJsonTree(j, 0);
}

std::string Type::FriendlyName() const {
  // Collections nest, as in "list of set of string", while objects and tuples stop at their kind.
  if (IsCollection()) return std::string(CollectionName(Kind())) + " of " + ElementType().FriendlyName();
  if (Kind() == TypeKind::Object) return "object";
  if (Kind() == TypeKind::Tuple) return "tuple";
  return std::string(PrimitiveName(Kind()));
}

}  // namespace platform::values
