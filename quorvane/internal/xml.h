// XML bodies: records are elements named after their type, each member an
// element named after its field; lists repeat their element.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvane/error.h"
#include "quorvane/internal/model.h"

namespace quorvane::internal::xml {

// Converts between XML text and model values, choosing the conversion at compile time from the
// value's type. Decode has Parse build a tree of Elements, then DecodeElement walks it recursively
// and matches child elements to members by name. Encode takes the root's name from the type, and
// EncodeElement appends nested tags to one shared string. Errors are returned, and the first one
// is kept.
struct Element {
  std::string name;
  std::string text;  // the character data directly inside the element
  std::vector<Element> children;
};

// Parses a document; its root element.
std::pair<Element, error> Parse(std::string_view text);
std::string Escape(std::string_view text);
error ParseInt64(const std::string& text, std::int64_t& out);
error ParseFloat32(const std::string& text, float& out);
error ParseBool(const std::string& text, bool& out);
error UnsupportedType(std::string_view type);

template <class T>
error DecodeElement(T& out, const Element& e) {
  if constexpr (model::IsOptional<T>::value) {
    // Any earlier value is replaced first, so the optional is present even when the decode below
    // fails.
    out.emplace();
    return DecodeElement(*out, e);
  } else if constexpr (model::RecordType<T> || model::WrapperType<T>) {
    error err;
    auto decodeChild = [&](const Element& child, std::string_view field, auto& holder) {
      // Visiting goes on after a failure, so this guard keeps the first error. Children that match
      // no field are ignored, and a member without a child stays as it was.
      if (err || child.name != field) return;
      using H = std::decay_t<decltype(holder)>;
      if constexpr (model::IsOptional<H>::value) {
        using V = typename H::value_type;
        if constexpr (model::ListType<V>) {
          // Created only once, so repeats accumulate: <roles>a</roles><roles>b</roles> gives two
          // entries. Passing the optional itself to DecodeElement would emplace it anew for each
          // child and keep only "b".
          if (!holder) holder.emplace();
          holder->emplace_back();
          err = DecodeElement(holder->back(), child);
        } else if constexpr (model::ObjectType<V>) {
          err = UnsupportedType(model::TypeNameOf<Object>());
        } else {
          err = DecodeElement(holder, child);
        }
      } else {
        err = DecodeElement(holder, child);
      }
    };
    for (const auto& child : e.children) {
      if constexpr (model::RecordType<T>) {
        T::VisitMembers(out, [&](auto member, auto& holder) { decodeChild(child, member.field, holder); });
      } else {
        T::VisitAlternatives(out, [&](std::string_view field, auto& holder) { decodeChild(child, field, holder); });
      }
    }
    return err;
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = e.text;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return ParseInt64(e.text, out);
  } else if constexpr (std::is_same_v<T, float>) {
    return ParseFloat32(e.text, out);
  } else if constexpr (std::is_same_v<T, bool>) {
    return ParseBool(e.text, out);
  } else if constexpr (model::ListType<T>) {
    // Appends without clearing, because a non-optional list member comes here once for each
    // repeated element.
    out.emplace_back();
    return DecodeElement(out.back(), e);
  } else {
    return UnsupportedType(model::TypeNameOf<T>());
  }
  return {};
}

template <class T>
error Decode(T& target, std::string_view body) {
  auto [root, err] = Parse(body);
  if (err) return err;
  if constexpr (requires { typename T::element_type; }) {
    // The new object is in place before decoding, so a failed decode can leave it partly filled; a
    // parse error returns earlier and leaves the target unchanged.
    target = std::make_shared<typename T::element_type>();
    return DecodeElement(*target, root);
  } else {
    return DecodeElement(target, root);
  }
}

template <class T>
error EncodeElement(std::string& out, const T& v, std::string_view name) {
  if constexpr (model::IsOptional<T>::value) {
    // An absent optional writes no element at all.
    return v ? EncodeElement(out, *v, name) : error();
  } else if constexpr (model::ListType<T>) {
    // The list has no enclosing element of its own, and an empty one writes nothing.
    for (const auto& e : v) {
      if (auto err = EncodeElement(out, e, name)) return err;
    }
    return {};
  } else if constexpr (model::ObjectType<T>) {
    return UnsupportedType(model::TypeNameOf<T>());
  } else {
    out += "<" + std::string(name) + ">";
    if constexpr (model::RecordType<T>) {
      // Decided by the type, so such a record is refused even when it holds no extra members.
      if constexpr (model::HasExtras<T>) return UnsupportedType(model::TypeNameOf<Object>());
      error err;
      T::VisitMembers(v, [&](auto member, const auto& holder) {
        if (!err) err = EncodeElement(out, holder, member.field);
      });
      if (err) return err;
    } else if constexpr (model::WrapperType<T>) {
      return UnsupportedType(T::kTypeName);
    } else if constexpr (std::is_same_v<T, std::string>) {
      out += Escape(v);
    } else {
      out += Escape(model::Text(v));
    }
    out += "</" + std::string(name) + ">";
    return {};
  }
}

// The XML encoding of a body.
template <class T>
std::pair<std::string, error> Encode(const T& v) {
  std::string out;
  std::string name;
  if constexpr (model::RecordType<T>) {
    name = T::kTypeName;
  } else {
    name = model::TypeNameOf<T>();
  }
  // A failure can come after opening tags were appended, so the partial text is dropped.
  if (auto err = EncodeElement(out, v, name)) return {std::string(), err};
  return {std::move(out), error()};
}

}  // namespace quorvane::internal::xml
