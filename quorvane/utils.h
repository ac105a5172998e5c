// Helpers shared by the models and the operations: presence tests, the
// parameter-check errors, and the text forms of parameters.
#pragma once

#include <any>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "quorvane/error.h"
#include "quorvane/internal/model.h"
#include "quorvane/url.h"
#include "quorvane/value.h"

namespace quorvane {

// The machinery of the helpers below.
namespace internal {
template <class T>
struct IsSmartPointer : std::false_type {};
template <class T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
concept Pointer = std::is_pointer_v<T> || IsSmartPointer<T>::value;
template <class T>
concept HasInstanceValue = requires(const T& v) { v.GetActualInstanceValue(); };
// "%v", "%s" and "%d" in order replaced by the values' text forms.
std::string Format(std::string_view format, const std::vector<std::string>& values);
// Replaces every occurrence of `from` in `text`.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
// RFC 3339 with up to nine fractional digits, in UTC.
std::string FormatTime(std::chrono::system_clock::time_point t);
}  // namespace internal

// Whether an optional member's holder holds nothing: true for no value, an
// absent optional and a null pointer; an empty existing list or map is set.
inline bool IsNil() { return true; }
template <class T>
bool IsNil(const T& v) {
  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return true;
  } else if constexpr (internal::model::IsOptional<T>::value || std::is_same_v<T, std::any>) {
    return !v.has_value();
  } else if constexpr (internal::Pointer<T>) {
    return v == nullptr;
  } else if constexpr (internal::IsStdArray<T>::value) {
    for (const auto& e : v) {
      if (!(e == typename T::value_type{})) return false;
    }
    return true;
  } else {
    return false;
  }
}

// A plain error: the format with the values filled in.
template <class... V>
error reportError(std::string_view format, const V&... values) {
  return NewError(internal::Format(format, {internal::model::Text(values)...}));
}

// The text that replaces a path placeholder, before escaping: a union
// wrapper's held value, a reference to a model's member `name`, or the
// value's own text form.
template <class T>
std::string parameterValueToString(const T& value, std::string_view name) {
  if constexpr (internal::Pointer<T>) {
    using Pointee = std::decay_t<decltype(*value)>;
    if constexpr (internal::model::MappedNullable<Pointee>) {
      if (value == nullptr) return {};
      const auto [map, err] = value->ToMap();
      if (err) return {};
      const auto it = map.find(std::string(name));
      return it == map.end() ? std::string("<nil>") : it->second.String();
    } else {
      return {};
    }
  } else if constexpr (internal::HasInstanceValue<T>) {
    return std::visit(
        [](const auto& held) -> std::string {
          if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) {
            return "<nil>";
          } else {
            return internal::model::Text(held);
          }
        },
        value.GetActualInstanceValue());
  } else {
    return internal::model::Text(value);
  }
}

// The text of an error that carries a decoded error model: the status text,
// then the model's Title and, in parentheses, its Detail, when it has them.
template <class M>
std::string formatErrorMessage(const std::string& status, const M* model) {
  std::string title;
  if constexpr (internal::model::RecordType<M>) {
    if (model != nullptr) {
      std::optional<std::string> detail;
      M::VisitMembers(*model, [&](auto member, const auto& holder) {
        if (member.field == "Title") title = internal::model::Text(holder);
        if (member.field == "Detail") detail = internal::model::Text(holder);
      });
      if (detail) title += " (" + *detail + ")";
    }
  }
  std::string text = status + " " + title;
  text.erase(0, text.find_first_not_of(" \t\r\n"));
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  return text;
}

using HeaderParams = std::map<std::string, std::string>;

// Adds a parameter to a query map (one more value of the name) or a header
// map (replacing the name's value). Maps add each entry as name[key], lists
// each element (as name[index] with the style "deepObject"), models their
// member map; with the collection type "csv" a value joins the name's first
// value after a comma.
template <class Target, class V>
void parameterAddToHeaderOrQuery(Target& target, const std::string& name, const V& value, std::string_view style,
                                 std::string_view collectionType) {
  std::string text;
  if constexpr (std::is_same_v<V, std::nullptr_t>) {
    text = "null";
  } else if constexpr (internal::model::IsOptional<V>::value || internal::Pointer<V>) {
    if (!value) {
      text = "null";
    } else {
      parameterAddToHeaderOrQuery(target, name, *value, style, collectionType);
      return;
    }
  } else if constexpr (std::is_same_v<V, bool>) {
    text = value ? "true" : "false";
  } else if constexpr (std::is_integral_v<V>) {
    text = std::to_string(value);
  } else if constexpr (std::is_floating_point_v<V>) {
    text = FormatShortest(static_cast<float>(value));
  } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view> ||
                       std::is_same_v<V, const char*>) {
    text = std::string(value);
  } else if constexpr (std::is_same_v<V, MapValue>) {
    text = value.String();
  } else if constexpr (std::is_same_v<V, std::chrono::system_clock::time_point>) {
    text = internal::FormatTime(value);
  } else if constexpr (internal::model::MappedNullable<V>) {
    const auto [map, err] = value.ToMap();
    if (!err) parameterAddToHeaderOrQuery(target, name, map, style, collectionType);
    return;
  } else if constexpr (requires { typename V::mapped_type; }) {
    for (const auto& [key, entry] : value) {
      std::string member = name;
      member.append("[").append(key).append("]");
      parameterAddToHeaderOrQuery(target, member, entry, style, collectionType);
    }
    return;
  } else if constexpr (internal::model::ListType<V>) {
    for (size_t i = 0; i < value.size(); ++i) {
      const std::string key = style == "deepObject" ? name + "[" + std::to_string(i) + "]" : name;
      parameterAddToHeaderOrQuery(target, key, value[i], style, collectionType);
    }
    return;
  } else {
    text = TypeName(typeid(V)) + " value";
  }
  if constexpr (std::is_same_v<Target, Values>) {
    auto& list = target[name];
    if (collectionType == "csv" && !list.empty() && !list.front().empty()) {
      list = {list.front() + "," + text};
    } else {
      list.push_back(std::move(text));
    }
  } else if constexpr (std::is_same_v<Target, HeaderParams>) {
    target[name] = std::move(text);
  }
}

}  // namespace quorvane
