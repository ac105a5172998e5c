// Conversions between values and what components hold: attribute values,
// plain C++ data and state records.
//
// A state record is a plain struct whose fields are attribute values, each
// tagged once with its attribute name:
//
//   struct Location {
//     types::String Path;
//     types::Set Tags;
//     static auto Attributes() {
//       return framework::Fields(framework::Field("path", &Location::Path),
//                                framework::Field("tags", &Location::Tags, types::SetType(types::StringType())));
//     }
//     static values::Type GetType() { return framework::ObjectTypeOf<Location>(); }
//   };
//
// Fields of sets, maps and objects name their attribute type; the order of
// fields is the record's own.
#pragma once

#include <concepts>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/framework/types.h"

namespace platform::framework {

template <class R, class V>
struct FieldDef {
  std::string_view name;
  V R::* member;
  std::optional<values::Type> type;  // set for sets, maps and objects
};

template <class V>
concept ScalarAttribute = std::same_as<V, types::String> || std::same_as<V, types::Int64> ||
                          std::same_as<V, types::Bool>;

template <class R, ScalarAttribute V>
FieldDef<R, V> Field(std::string_view name, V R::* member) {
  return {name, member, std::nullopt};
}

template <class R, class V>
FieldDef<R, V> Field(std::string_view name, V R::* member, values::Type type) {
  return {name, member, std::move(type)};
}

template <class... F>
auto Fields(F... fields) {
  return std::tuple<F...>(std::move(fields)...);
}

template <class R>
concept Record = std::is_class_v<R> && requires { R::Attributes(); };

namespace convert {

void AddError(diag::Diagnostics& d, const path::Path& p, std::string detail);
void TypeMismatch(diag::Diagnostics& d, const path::Path& p, const values::Type& have, const values::Type& want);
// Adds an error unless the value is known; returns whether it is.
bool RequireKnown(diag::Diagnostics& d, const path::Path& p, const values::Value& v, std::string_view target);

// Scalar reads: a value of another type, or an Int64 that is no whole
// number in range, is an error.
void Read(const values::Value& v, const path::Path& p, types::String& out, diag::Diagnostics& d);
void Read(const values::Value& v, const path::Path& p, types::Int64& out, diag::Diagnostics& d);
void Read(const values::Value& v, const path::Path& p, types::Bool& out, diag::Diagnostics& d);
inline values::Type ScalarType(const types::String*) { return types::StringType(); }
inline values::Type ScalarType(const types::Int64*) { return types::Int64Type(); }
inline values::Type ScalarType(const types::Bool*) { return types::BoolType(); }

// Calls f(field) for each field of the record.
template <Record R, class F>
void ForEachField(F&& f) {
  std::apply([&](const auto&... field) { (f(field), ...); }, R::Attributes());
}

}  // namespace convert

// Converter<T> moves values between values::Value and T:
//   From(value, path, out, diags): reads the value into out;
//   To(in, type, path, diags): the value of `in` as the given type.
template <class T>
struct Converter;

template <>
struct Converter<values::Value> {
  static void From(const values::Value& v, const path::Path&, values::Value& out, diag::Diagnostics&) { out = v; }
  static values::Value To(const values::Value& in, const values::Type& type, const path::Path& p,
                          diag::Diagnostics& d) {
    if (!in.Conforms(type)) {
      convert::TypeMismatch(d, p, in.GetType(), type);
      return values::Value::Unknown(type);
    }
    return in;
  }
};

// Scalars: types::String, types::Int64, types::Bool.
template <ScalarAttribute T>
struct Converter<T> {
  static values::Type Type() { return convert::ScalarType(static_cast<const T*>(nullptr)); }
  static void From(const values::Value& v, const path::Path& p, T& out, diag::Diagnostics& d) {
    convert::Read(v, p, out, d);
  }
  static values::Value To(const T& in, const values::Type& type, const path::Path& p, diag::Diagnostics& d) {
    return Converter<values::Value>::To(in.ToValue(), type, p, d);
  }
};

// Plain content: std::string, std::int64_t, bool (null and unknown refused).
template <class T>
  requires std::same_as<T, std::string> || std::same_as<T, std::int64_t> || std::same_as<T, bool>
struct Converter<T> {
  using Attr = std::conditional_t<std::is_same_v<T, std::string>, types::String,
                                  std::conditional_t<std::is_same_v<T, bool>, types::Bool, types::Int64>>;
  static void From(const values::Value& v, const path::Path& p, T& out, diag::Diagnostics& d) {
    if (!convert::RequireKnown(d, p, v, Converter<Attr>::Type().FriendlyName())) return;
    Attr a;
    Converter<Attr>::From(v, p, a, d);
    if constexpr (std::is_same_v<T, std::string>) {
      out = a.ValueString();
    } else if constexpr (std::is_same_v<T, bool>) {
      out = a.ValueBool();
    } else {
      out = a.ValueInt64();
    }
  }
  static values::Value To(const T& in, const values::Type& type, const path::Path& p, diag::Diagnostics& d) {
    return Converter<Attr>::To(Attr::Value(in), type, p, d);
  }
};

// Sets, maps and objects keep the value they wrap.
template <class T>
  requires std::derived_from<T, types::Composite>
struct Converter<T> {
  static constexpr values::TypeKind Kind() {
    if constexpr (std::is_same_v<T, types::Set>) return values::TypeKind::Set;
    if constexpr (std::is_same_v<T, types::Map>) return values::TypeKind::Map;
    return values::TypeKind::Object;
  }
  static void From(const values::Value& v, const path::Path& p, T& out, diag::Diagnostics& d) {
    if (v.GetType().Kind() != Kind()) {
      convert::AddError(d, p, "a value of type " + v.GetType().FriendlyName() + " cannot be read here");
      return;
    }
    out = T(v);
  }
  static values::Value To(const T& in, const values::Type& type, const path::Path& p, diag::Diagnostics& d) {
    if (!in.typed_) return values::Value::Null(type);
    return Converter<values::Value>::To(in.raw_, type, p, d);
  }
};

// Records become objects: each attribute of the object type must have a
// field, and each field an attribute.
template <Record R>
struct Converter<R> {
  static void From(const values::Value& v, const path::Path& p, R& out, diag::Diagnostics& d) {
    if (!convert::RequireKnown(d, p, v, "record")) return;
    if (v.GetType().Kind() != values::TypeKind::Object) {
      convert::AddError(d, p, "a value of type " + v.GetType().FriendlyName() + " cannot be read into a record");
      return;
    }
    std::size_t matched = 0;
    convert::ForEachField<R>([&](const auto& field) {
      using V = std::remove_cvref_t<decltype(out.*(field.member))>;
      const values::Value* member = v.Attribute(field.name);
      const path::Path at = p.AtName(std::string(field.name));
      if (member == nullptr) {
        convert::AddError(d, at,
                          "the record has a field for \"" + std::string(field.name) + "\", which the object lacks");
        return;
      }
      ++matched;
      Converter<V>::From(*member, at, out.*(field.member), d);
    });
    if (matched != v.Members().size()) {
      convert::AddError(d, p, "the object has attributes for which the record has no field");
    }
  }

  static values::Value To(const R& in, const values::Type& type, const path::Path& p, diag::Diagnostics& d) {
    if (type.Kind() != values::TypeKind::Object) {
      convert::AddError(d, p, "a record cannot be stored as " + type.FriendlyName());
      return values::Value::Unknown(type);
    }
    values::NamedValues members;
    bool complete = true;
    convert::ForEachField<R>([&](const auto& field) {
      using V = std::remove_cvref_t<decltype(in.*(field.member))>;
      const std::string name(field.name);
      const values::Type* at = type.AttributeType(name);
      if (at == nullptr) {
        convert::AddError(d, p.AtName(name),
                          "the record has a field for \"" + name + "\", which the object type lacks");
        complete = false;
        return;
      }
      members.emplace(name, Converter<V>::To(in.*(field.member), *at, p.AtName(name), d));
    });
    if (complete && members.size() != type.AttributeTypes().size()) {
      convert::AddError(d, p, "the object type has attributes for which the record has no field");
    }
    return values::Value::Object(type, std::move(members));
  }
};

// The object type of a record, from its field table. Made once per record
// type, so that all its values share one type.
template <Record R>
values::Type ObjectTypeOf() {
  static const values::Type type = [] {
    values::NamedTypes attrs;
    convert::ForEachField<R>([&](const auto& field) {
      using V = std::remove_cvref_t<decltype(std::declval<R&>().*(field.member))>;
      if constexpr (ScalarAttribute<V>) {
        attrs.emplace(std::string(field.name), field.type.value_or(Converter<V>::Type()));
      } else {
        attrs.emplace(std::string(field.name), field.type.value_or(values::Type::Dynamic()));
      }
    });
    return values::Type::Object(std::move(attrs));
  }();
  return type;
}

template <class T>
diag::Diagnostics types::Set::ElementsAs(const Context&, std::vector<T>& out) const {
  diag::Diagnostics d;
  out.clear();
  if (IsNull()) return d;
  if (!convert::RequireKnown(d, path::Path(), raw_, "list")) return d;
  out.reserve(Elements().size());
  for (const auto& e : Elements()) {
    T item{};
    Converter<T>::From(e, path::Path(), item, d);
    out.push_back(std::move(item));
  }
  return d;
}

template <class T>
diag::Diagnostics types::Map::ElementsAs(const Context&, std::map<std::string, T>& out) const {
  diag::Diagnostics d;
  out.clear();
  if (IsNull()) return d;
  if (!convert::RequireKnown(d, path::Path(), raw_, "map")) return d;
  for (const auto& [k, e] : Elements()) {
    T item{};
    Converter<T>::From(e, path::Path().AtMapKey(k), item, d);
    out.emplace(k, std::move(item));
  }
  return d;
}

template <class R>
diag::Diagnostics types::Object::As(const Context&, R& out) const {
  diag::Diagnostics d;
  Converter<R>::From(raw_, path::Path(), out, d);
  return d;
}

template <class T>
std::pair<types::Set, diag::Diagnostics> types::SetValueFrom(const Context&, values::Type element,
                                                             const std::vector<T>& items) {
  diag::Diagnostics d;
  std::vector<values::Value> elements;
  elements.reserve(items.size());
  for (const auto& item : items) elements.push_back(Converter<T>::To(item, element, path::Path(), d));
  if (d.HasError()) return {Set::Unknown(std::move(element)), d};
  auto [set, more] = SetValue(std::move(element), std::move(elements));
  d.Append(more);
  return {std::move(set), d};
}

template <class T>
std::pair<types::Map, diag::Diagnostics> types::MapValueFrom(const Context&, values::Type element,
                                                             const std::map<std::string, T>& items) {
  diag::Diagnostics d;
  values::NamedValues elements;
  for (const auto& [k, item] : items) elements.emplace(k, Converter<T>::To(item, element, path::Path().AtMapKey(k), d));
  if (d.HasError()) return {Map::Unknown(std::move(element)), d};
  auto [map, more] = MapValue(std::move(element), std::move(elements));
  d.Append(more);
  return {std::move(map), d};
}

template <class R>
std::pair<types::Object, diag::Diagnostics> types::ObjectValueFrom(const Context&, const values::Type& type,
                                                                   const R& record) {
  diag::Diagnostics d;
  values::Value v = Converter<R>::To(record, type, path::Path(), d);
  if (d.HasError()) return {Object::Unknown(type), d};
  return ObjectValue(type, v.Members());
}

}  // namespace platform::framework
