// The machinery behind every API record and union wrapper. A record states its
// members once, as a list for QUORVANE_RECORD:
//
//   struct Health200ResponseVersion {
//   #define QUORVANE_MEMBERS(X) X(Major, "major", std::int64_t, Required) ...
//     QUORVANE_RECORD(Health200ResponseVersion, RequiredMembers, QUORVANE_MEMBERS)
//   #undef QUORVANE_MEMBERS
//   };
//
// Each entry is (field, JSON name, value type, Required or Optional[, RE2
// pattern]). The decoding form is RequiredMembers, LenientExtras (both keep
// unknown members in AdditionalProperties), StrictRequired (rejects them) or
// Plain (drops them; no UnmarshalJSON of its own). From the list come the
// fields, GetF/GetFOk/HasF/SetF, ToMap, MarshalJSON and UnmarshalJSON. The
// getters also exist as free functions taking `const Record*`, which answer
// for an absent record as for an unset member: GetId(reply.get()).
// GetFOk and a wrapper's GetActualInstance point into the record, so they
// are deleted for temporaries: GetCertificate().GetActualInstance() does not
// compile; keep the copy that GetCertificate() gives, then ask it.
// QUORVANE_CONSTRUCTOR(Name, MEMBERS) after the record adds NewName, taking
// the required members in field order.
//
// Union wrappers state their alternatives the same way for QUORVANE_UNION,
// as (field, value type) entries; the kind is OneOf, OneOfOrEmpty (one-of
// with the empty-object shortcut) or AnyOf.
#pragma once

#include <re2/re2.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "quorvane/error.h"
#include "quorvane/internal/json.h"
#include "quorvane/map_value.h"
#include "quorvane/value.h"

namespace quorvane::internal::model {

enum class Presence { Required, Optional };
enum class DecodingForm { RequiredMembers, LenientExtras, StrictRequired, Plain };
enum class UnionKind { OneOf, OneOfOrEmpty, AnyOf };

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};

template <class T>
concept ListType = IsVector<T>::value;
template <class T>
concept ObjectType = std::is_same_v<T, Object>;
template <class T>
concept RecordType = requires {
  T::kTypeName;
  T::kForm;
};
template <class T>
concept WrapperType = requires {
  T::kTypeName;
  T::kUnionKind;
};
template <class T>
concept HasExtras = requires(T r) { r.AdditionalProperties; };
// The API records (not the union wrappers): they offer their member map.
template <class T>
concept MappedNullable = requires(const T& v) { v.ToMap(); };

// How a member is held: optional members, and lists and maps always, may be
// absent; every other required member is its value.
template <class T, Presence P>
using Holder = std::conditional_t<P == Presence::Optional || ListType<T> || ObjectType<T>, std::optional<T>, T>;
// What SetF takes: lists and maps may be given as absent.
template <class T>
using SetArg = std::conditional_t<ListType<T> || ObjectType<T>, std::optional<T>, T>;

// GetF: a copy of the value, the zero value when unset or the record absent;
// lists and maps as they are held (absent when absent).
template <class T, Presence P>
auto Get(const Holder<T, P>* h) {
  if constexpr (ListType<T> || ObjectType<T>) {
    return h ? *h : std::optional<T>();
  } else if constexpr (P == Presence::Optional) {
    return h && h->has_value() ? **h : T{};
  } else {
    return h ? *h : T{};
  }
}

// GetFOk: access to the member and whether it is there. Lists and maps come
// as values; a map that is unset, or whose record is absent, as a new empty
// map with false.
template <class T, Presence P, class H>
auto GetOk(H* h) {
  using Ptr = std::conditional_t<std::is_const_v<H>, const T*, T*>;
  if constexpr (ObjectType<T>) {
    if (!h || (P == Presence::Optional && !h->has_value())) {
      return std::pair<std::optional<T>, bool>(T{}, false);
    }
    return std::pair<std::optional<T>, bool>(*h, true);
  } else if constexpr (ListType<T>) {
    if (!h || (P == Presence::Optional && !h->has_value())) {
      return std::pair<std::optional<T>, bool>(std::nullopt, false);
    }
    return std::pair<std::optional<T>, bool>(*h, true);
  } else if constexpr (P == Presence::Optional) {
    if (!h || !h->has_value()) return std::pair<Ptr, bool>(nullptr, false);
    return std::pair<Ptr, bool>(&**h, true);
  } else {
    return std::pair<Ptr, bool>(h, h != nullptr);
  }
}

// A pattern check of a member's text, compiled once.
using PatternMatcher = bool (*)(std::string_view);

template <size_t N>
struct Pattern {
  char text[N];
  constexpr Pattern(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT(google-explicit-constructor)
};

template <Pattern P>
bool MatchPattern(std::string_view value) {
  static const re2::RE2 re(re2::StringPiece(P.text, sizeof(P.text) - 1));
  return re2::RE2::PartialMatch(re2::StringPiece(value.data(), value.size()), re);
}

// One member as the visitors see it.
template <class T, Presence P>
struct Member {
  using Type = T;
  static constexpr Presence presence = P;
  std::string_view json;
  std::string_view field;
  PatternMatcher pattern = nullptr;
};

// --- encoding (Encode and Text are declared in map_value.h) -----------------

error WrapperEncodingError(std::string_view type);

template <class T>
error Encode(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    json::WriteInt(out, static_cast<std::int64_t>(v));
  } else if constexpr (std::is_same_v<T, float>) {
    return json::WriteFloat32(out, v);
  } else if constexpr (std::is_same_v<T, double>) {
    return json::WriteFloat64(out, v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    json::WriteString(out, v);
  } else if constexpr (std::is_same_v<T, Value>) {
    return json::Write(out, v);
  } else if constexpr (std::is_same_v<T, MapValue>) {
    return v.Encode(out);
  } else if constexpr (IsOptional<T>::value) {
    if (!v) {
      out += "null";
      return {};
    }
    return Encode(out, *v);
  } else if constexpr (ListType<T>) {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      if (auto err = Encode(out, v[i])) return err;
    }
    out += ']';
  } else if constexpr (requires { typename T::mapped_type; }) {
    out += '{';
    bool first = true;
    for (const auto& [name, member] : v) {
      if (!first) out += ',';
      first = false;
      json::WriteString(out, name);
      out += ':';
      if (auto err = Encode(out, member)) return err;
    }
    out += '}';
  } else if constexpr (RecordType<T> || WrapperType<T>) {
    auto [text, err] = v.MarshalJSON();
    if (err) return err;
    if (text.empty()) return WrapperEncodingError(T::kTypeName);
    out += text;
  } else {
    static_assert(sizeof(T) == 0, "no JSON encoding for this type");
  }
  return {};
}

template <class T>
std::string Text(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    return FormatShortest(v);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(v));
  } else if constexpr (IsOptional<T>::value) {
    return v ? Text(*v) : std::string("<nil>");
  } else if constexpr (std::is_same_v<T, MapValue>) {
    return v.String();
  } else if constexpr (std::is_same_v<T, Value>) {
    if (v.IsNull()) return "<nil>";
    if (const auto* s = v.AsString()) return *s;
    if (const auto* d = v.AsNumber()) return FormatShortest(*d);
    if (const auto* b = v.AsBool()) return *b ? "true" : "false";
    std::string out;
    json::Write(out, v);
    return out;
  } else {
    std::string out;
    if (Encode(out, v)) return std::string();
    return out;
  }
}

// --- record encoding -------------------------------------------------------

template <RecordType R>
std::pair<Map, error> ToMap(const R& r) {
  Map m;
  R::VisitMembers(r, [&m](auto member, const auto& holder) {
    if constexpr (decltype(member)::presence == Presence::Required) {
      m.insert_or_assign(std::string(member.json), MapValue(holder));
    } else if (holder.has_value()) {
      m.insert_or_assign(std::string(member.json), MapValue(*holder));
    }
  });
  if constexpr (HasExtras<R>) {
    for (const auto& [name, value] : r.AdditionalProperties) m.insert_or_assign(name, MapValue(value));
  }
  return {std::move(m), error()};
}

template <RecordType R>
std::pair<std::string, error> MarshalRecord(const R& r) {
  std::string out;
  if (auto err = Encode(out, ToMap(r).first)) return {std::string(), err};
  return {std::move(out), error()};
}

// --- decoding --------------------------------------------------------------

template <class T>
std::string TypeNameOf() {
  if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return "int64";
  } else if constexpr (std::is_same_v<T, float>) {
    return "float32";
  } else if constexpr (std::is_same_v<T, double>) {
    return "float64";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, Value>) {
    return "any";
  } else if constexpr (ObjectType<T>) {
    return "map[string]any";
  } else if constexpr (ListType<T>) {
    return "[]" + TypeNameOf<typename T::value_type>();
  } else if constexpr (IsOptional<T>::value) {
    return TypeNameOf<typename T::value_type>();
  } else {
    return std::string(T::kTypeName);
  }
}

// Where a decoded value sits, for the type errors: the record and member, or
// nothing for a value decoded on its own.
struct Site {
  std::string_view record;
  std::string_view member;
};

// Decoding state of one record: the first type error, kept while decoding
// goes on with the rest of the input.
struct Saved {
  error first;
  void Keep(error e) {
    if (!first) first = std::move(e);
  }
};

error TypeMismatch(const json::Node& n, const std::string& type, Site site);
error MissingRequired(std::string_view json);
error UnknownMember(std::string_view name);
// Whether an input member name matches a field's JSON name ignoring case
// (simple Unicode case folding).
bool EqualFold(std::string_view input, std::string_view ascii);
// Integer and 32-bit floating forms of a number node; false when it does not
// fit the type.
bool NumberToInt64(const json::Node& n, std::int64_t& out);
bool NumberToFloat32(const json::Node& n, float& out);

template <RecordType R>
error DecodeRecord(R& target, const json::Node& n);
template <WrapperType W>
error DecodeWrapper(W& target, const json::Node& n);

// Decodes a non-null node into `out` by the member rules. Type errors are
// kept in `saved` and leave `out` at its zero value; the returned error is a
// nested failure, which ends the whole decoding.
template <class T>
error DecodeValue(T& out, const json::Node& n, Saved& saved, Site site) {
  using Kind = Value::Kind;
  if constexpr (RecordType<T> || WrapperType<T>) {
    error err;
    if constexpr (RecordType<T>) {
      err = DecodeRecord(out, n);
    } else {
      err = DecodeWrapper(out, n);
    }
    if (const auto* te = err.As<json::UnmarshalTypeError>(); te && !site.member.empty()) {
      return te->Within(site.record, site.member);
    }
    return err;
  } else if constexpr (IsOptional<T>::value) {
    // Null unsets; any other value sets, a nested record or wrapper being
    // decoded into a new one.
    if (n.kind == Kind::Null) {
      out.reset();
      return {};
    }
    out.emplace();
    return DecodeValue(*out, n, saved, site);
  } else if (n.kind == Kind::Null) {
    return {};  // a plain value keeps what it holds
  } else if constexpr (std::is_same_v<T, Value>) {
    out = json::ToValue(n);
  } else if constexpr (ObjectType<T>) {
    if (n.kind != Kind::Object) {
      saved.Keep(TypeMismatch(n, TypeNameOf<T>(), site));
      return {};
    }
    out = *json::ToValue(n).AsObject();
  } else if constexpr (ListType<T>) {
    if (n.kind != Kind::Array) {
      saved.Keep(TypeMismatch(n, TypeNameOf<T>(), site));
      return {};
    }
    out.clear();
    out.reserve(n.items.size());
    for (const auto& item : n.items) {
      out.emplace_back();
      if (auto err = DecodeValue(out.back(), item, saved, site)) return err;
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    if (n.kind != Kind::Bool) {
      saved.Keep(TypeMismatch(n, "bool", site));
    } else {
      out = n.boolean;
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (n.kind != Kind::String) {
      saved.Keep(TypeMismatch(n, "string", site));
    } else {
      out = n.string;
    }
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    if (!NumberToInt64(n, out)) saved.Keep(TypeMismatch(n, "int64", site));
  } else if constexpr (std::is_same_v<T, float>) {
    if (!NumberToFloat32(n, out)) saved.Keep(TypeMismatch(n, "float32", site));
  } else if constexpr (std::is_same_v<T, double>) {
    if (n.kind != Kind::Number) {
      saved.Keep(TypeMismatch(n, "float64", site));
    } else {
      out = n.number;
    }
  } else {
    static_assert(sizeof(T) == 0, "no JSON decoding for this type");
  }
  return {};
}

// Lenient record decoding of an object (or null) into `rec`: members matched
// exactly first, then ignoring case; a later duplicate wins; unknown members
// skipped, or an error in strict mode.
template <RecordType R>
error DecodeMembers(R& rec, const json::Node& n, bool strict) {
  if (n.kind == Value::Kind::Null) return {};
  if (n.kind != Value::Kind::Object) return TypeMismatch(n, std::string(R::kTypeName), Site{});
  Saved saved;
  for (const auto& m : n.members) {
    const std::string& name = m.first;
    const json::Node& value = m.second;
    bool matched = false;
    error failed;
    auto tryMember = [&](bool exact) {
      R::VisitMembers(rec, [&](auto member, auto& holder) {
        if (matched) return;
        if (exact ? member.json != name : !EqualFold(name, member.json)) return;
        matched = true;
        failed = DecodeValue(holder, value, saved, Site{R::kTypeName, member.json});
      });
    };
    tryMember(true);
    if (!matched) tryMember(false);
    if (failed) return failed;
    if (!matched && strict) saved.Keep(UnknownMember(name));
  }
  return saved.first;
}

// The members of an object that the record does not define, compared byte
// for byte; a later duplicate wins.
template <RecordType R>
Object Extras(const json::Node& n) {
  static const R names{};
  Object extras;
  for (const auto& m : n.members) {
    bool known = false;
    R::VisitMembers(names, [&](auto member, const auto&) { known = known || member.json == m.first; });
    if (!known) extras.insert_or_assign(m.first, json::ToValue(m.second));
  }
  return extras;
}

// The record's decoding form applied to a parsed value.
template <RecordType R>
error DecodeRecord(R& target, const json::Node& n) {
  constexpr DecodingForm form = R::kForm;
  if constexpr (form == DecodingForm::Plain) {
    return DecodeMembers(target, n, false);
  } else {
    if (n.kind != Value::Kind::Object && n.kind != Value::Kind::Null) {
      return TypeMismatch(n, std::string(R::kTypeName), Site{});
    }
    if constexpr (form != DecodingForm::LenientExtras) {
      error missing;
      R::VisitMembers(target, [&](auto member, const auto&) {
        if (missing || decltype(member)::presence != Presence::Required) return;
        const bool present = std::any_of(n.members.begin(), n.members.end(),
                                         [&](const auto& m) { return m.first == member.json; });
        if (!present) missing = MissingRequired(member.json);
      });
      if (missing) return missing;
    }
    R fresh{};
    if (auto err = DecodeMembers(fresh, n, form == DecodingForm::StrictRequired)) return err;
    if constexpr (HasExtras<R>) fresh.AdditionalProperties = Extras<R>(n);
    target = std::move(fresh);
    return {};
  }
}

template <RecordType R>
error UnmarshalRecord(R& target, std::string_view text) {
  auto [node, err] = json::Parse(text);
  if (err) return err;
  return DecodeRecord(target, node);
}

// Plain JSON decoding of a whole text into a target: a model reference (left
// null for JSON null), a list, a boolean, or a record itself.
template <class T>
error DecodeJSON(T& target, std::string_view text) {
  auto [node, err] = json::Parse(text);
  if (err) return err;
  Saved saved;
  if constexpr (requires { typename T::element_type; }) {
    if (node.kind == Value::Kind::Null) {
      target.reset();
      return {};
    }
    target = std::make_shared<typename T::element_type>();
    err = DecodeValue(*target, node, saved, Site{});
  } else {
    err = DecodeValue(target, node, saved, Site{});
  }
  return err ? err : saved.first;
}

// --- field validator -------------------------------------------------------

// Whether a value and everything nested in it match their members' patterns.
template <class T>
bool Validate(const T& v) {
  if constexpr (RecordType<T>) {
    bool ok = true;
    T::VisitMembers(v, [&ok](auto member, const auto& holder) {
      if (!ok) return;
      if constexpr (std::is_same_v<typename decltype(member)::Type, std::string>) {
        if (member.pattern != nullptr) {
          if constexpr (IsOptional<std::decay_t<decltype(holder)>>::value) {
            ok = !holder || member.pattern(*holder);
          } else {
            ok = member.pattern(holder);
          }
        }
      }
      ok = ok && Validate(holder);
    });
    return ok;
  } else if constexpr (WrapperType<T>) {
    bool ok = true;
    T::VisitAlternatives(v, [&ok](std::string_view, const auto& holder) { ok = ok && Validate(holder); });
    return ok;
  } else if constexpr (IsOptional<T>::value) {
    return !v || Validate(*v);
  } else if constexpr (ListType<T>) {
    return std::all_of(v.begin(), v.end(), [](const auto& e) { return Validate(e); });
  } else {
    return true;
  }
}

// --- union wrappers --------------------------------------------------------

error NoMatch(UnionKind kind, std::string_view type);
error ManyMatches(std::string_view type);

// Decodes one alternative from the wrapper's input: true when it fits (JSON
// null fits, leaving the alternative absent).
template <class T>
bool DecodeAlternative(std::optional<T>& candidate, const json::Node& n) {
  Saved saved;
  const error err = DecodeValue(candidate, n, saved, Site{});
  return !err && !saved.first;
}

// The alternative's value written again; "null" when absent.
template <class T>
std::string Reencode(const std::optional<T>& candidate) {
  std::string out;
  if (Encode(out, candidate)) return std::string();
  return out;
}

template <WrapperType W>
void ResetAlternatives(W& w) {
  W::VisitAlternatives(w, [](std::string_view, auto& holder) { holder.reset(); });
}

template <WrapperType W>
error DecodeWrapper(W& w, const json::Node& n) {
  if constexpr (W::kUnionKind == UnionKind::AnyOf) {
    // The first alternative that decodes and is not written back as {}.
    bool taken = false;
    W::VisitAlternatives(w, [&](std::string_view, auto& holder) {
      holder.reset();
      if (taken) return;
      std::decay_t<decltype(holder)> candidate;
      if (DecodeAlternative(candidate, n) && Reencode(candidate) != "{}") {
        holder = std::move(candidate);
        taken = true;
      }
    });
    return taken ? error() : NoMatch(W::kUnionKind, W::kTypeName);
  } else {
    if constexpr (W::kUnionKind == UnionKind::OneOfOrEmpty) {
      if (n.text == "{}") return {};
    }
    // Every alternative that decodes, is not {} and passes the validator.
    int matches = 0;
    W::VisitAlternatives(w, [&](std::string_view, auto& holder) {
      holder.reset();
      std::decay_t<decltype(holder)> candidate;
      if (!DecodeAlternative(candidate, n) || Reencode(candidate) == "{}" || !Validate(candidate)) {
        return;
      }
      holder = std::move(candidate);
      ++matches;
    });
    if (matches == 1) return {};
    if (matches == 0) return NoMatch(W::kUnionKind, W::kTypeName);
    ResetAlternatives(w);
    return ManyMatches(W::kTypeName);
  }
}

template <WrapperType W>
error UnmarshalWrapper(W& w, std::string_view text) {
  if constexpr (W::kUnionKind == UnionKind::OneOfOrEmpty) {
    if (text.empty() || text == "{}") return {};
  }
  auto [node, err] = json::Parse(text);
  if (err) {
    ResetAlternatives(w);
    return NoMatch(W::kUnionKind, W::kTypeName);
  }
  return DecodeWrapper(w, node);
}

// The first set alternative written as JSON; empty text when none is set.
template <WrapperType W>
std::pair<std::string, error> MarshalWrapper(const W& w) {
  std::string out;
  error err;
  bool written = false;
  W::VisitAlternatives(w, [&](std::string_view, const auto& holder) {
    if (written || !holder) return;
    written = true;
    err = Encode(out, *holder);
  });
  if (err) return {std::string(), err};
  return {std::move(out), error()};
}

// The first set alternative of a wrapper, referenced or copied into a
// variant whose first type (std::monostate) stands for none.
template <class Variant, bool ByReference, WrapperType W>
Variant FirstSet(const W& w) {
  Variant result;
  W::VisitAlternatives(w, [&](std::string_view, const auto& holder) {
    using T = typename std::decay_t<decltype(holder)>::value_type;
    if (!holder || !std::holds_alternative<std::monostate>(result)) return;
    if constexpr (ByReference) {
      result = Variant(std::in_place_type<const T*>, &*holder);
    } else {
      result = Variant(std::in_place_type<T>, *holder);
    }
  });
  return result;
}

}  // namespace quorvane::internal::model

// --- record macros -----------------------------------------------------------

#define QUORVANE_PRESENCE(P) ::quorvane::internal::model::Presence::P
#define QUORVANE_PATTERN(...) __VA_OPT__(&::quorvane::internal::model::MatchPattern<__VA_ARGS__>)

#define QUORVANE_FIELD(F, J, T, P, ...) ::quorvane::internal::model::Holder<T, QUORVANE_PRESENCE(P)> F{};

#define QUORVANE_HAS_Required(F)
// NOLINTBEGIN(bugprone-macro-parentheses): F names a member, which takes no parentheses
#define QUORVANE_HAS_Optional(F)                                  \
  [[nodiscard]] bool Has##F() const { return F.has_value(); }     \
  [[nodiscard]] friend bool Has##F(const Self* r) { return r != nullptr && r->F.has_value(); }
// NOLINTEND(bugprone-macro-parentheses)

#define QUORVANE_ACCESSORS(F, J, T, P, ...)                                                       \
  [[nodiscard]] auto Get##F() const { return ::quorvane::internal::model::Get<T, QUORVANE_PRESENCE(P)>(&F); } \
  [[nodiscard]] auto Get##F##Ok() const& {                                                        \
    return ::quorvane::internal::model::GetOk<T, QUORVANE_PRESENCE(P)>(&F);                                 \
  }                                                                                               \
  [[nodiscard]] auto Get##F##Ok() & { return ::quorvane::internal::model::GetOk<T, QUORVANE_PRESENCE(P)>(&F); } \
  void Get##F##Ok() const&& = delete;                                                           \
  void Set##F(::quorvane::internal::model::SetArg<T> v) { F = std::move(v); }                               \
  [[nodiscard]] friend auto Get##F(const Self* r) {                                               \
    return ::quorvane::internal::model::Get<T, QUORVANE_PRESENCE(P)>(r ? &r->F : nullptr);                  \
  }                                                                                               \
  [[nodiscard]] friend auto Get##F##Ok(const Self* r) {                                           \
    return ::quorvane::internal::model::GetOk<T, QUORVANE_PRESENCE(P)>(r ? &r->F : nullptr);                \
  }                                                                                               \
  QUORVANE_HAS_##P(F)

#define QUORVANE_VISIT(F, J, T, P, ...) \
  visit(::quorvane::internal::model::Member<T, QUORVANE_PRESENCE(P)>{J, #F, QUORVANE_PATTERN(__VA_ARGS__)}, self.F);

#define QUORVANE_EXTRAS_RequiredMembers ::quorvane::Object AdditionalProperties;
#define QUORVANE_EXTRAS_LenientExtras ::quorvane::Object AdditionalProperties;
#define QUORVANE_EXTRAS_StrictRequired
#define QUORVANE_EXTRAS_Plain

#define QUORVANE_UNMARSHAL                                                  \
  ::quorvane::error UnmarshalJSON(std::string_view text) {                  \
    return ::quorvane::internal::model::UnmarshalRecord(*this, text);                 \
  }
#define QUORVANE_UNMARSHAL_RequiredMembers QUORVANE_UNMARSHAL
#define QUORVANE_UNMARSHAL_LenientExtras QUORVANE_UNMARSHAL
#define QUORVANE_UNMARSHAL_StrictRequired QUORVANE_UNMARSHAL
#define QUORVANE_UNMARSHAL_Plain

#define QUORVANE_RECORD(Name, FORM, MEMBERS)                                                  \
 public:                                                                                      \
  using Self = Name;                                                                          \
  static constexpr std::string_view kTypeName = #Name;                                        \
  static constexpr ::quorvane::internal::model::DecodingForm kForm = ::quorvane::internal::model::DecodingForm::FORM; \
  MEMBERS(QUORVANE_FIELD)                                                                     \
  QUORVANE_EXTRAS_##FORM                                                                      \
  MEMBERS(QUORVANE_ACCESSORS)                                                                 \
  template <class S, class V>                                                                 \
  static void VisitMembers(S& self, V&& visit) {                                              \
    MEMBERS(QUORVANE_VISIT)                                                                   \
  }                                                                                           \
  [[nodiscard]] std::pair<::quorvane::Map, ::quorvane::error> ToMap() const {                 \
    return ::quorvane::internal::model::ToMap(*this);                                                   \
  }                                                                                           \
  [[nodiscard]] std::pair<std::string, ::quorvane::error> MarshalJSON() const {               \
    return ::quorvane::internal::model::MarshalRecord(*this);                                           \
  }                                                                                           \
  QUORVANE_UNMARSHAL_##FORM

// QUORVANE_CONSTRUCTOR(Name, MEMBERS), after the record, declares NewName: it
// takes the required members in field order and gives a new record holding
// exactly those, every optional member unset.
#define QUORVANE_CTOR_PARAM_Required(F, T) , ::quorvane::internal::model::SetArg<T> F
#define QUORVANE_CTOR_PARAM_Optional(F, T)
#define QUORVANE_CTOR_PARAM(F, J, T, P, ...) QUORVANE_CTOR_PARAM_##P(F, T)
#define QUORVANE_CTOR_SET_Required(F) record->F = std::move(F);
#define QUORVANE_CTOR_SET_Optional(F)
#define QUORVANE_CTOR_SET(F, J, T, P, ...) QUORVANE_CTOR_SET_##P(F)
#define QUORVANE_DROP_FIRST(...) QUORVANE_DROP_FIRST_(__VA_ARGS__)
#define QUORVANE_DROP_FIRST_(first, ...) __VA_ARGS__

#define QUORVANE_CONSTRUCTOR(Name, MEMBERS)                                                      \
  [[nodiscard]] inline std::shared_ptr<Name> New##Name(QUORVANE_DROP_FIRST(MEMBERS(QUORVANE_CTOR_PARAM))) { \
    auto record = std::make_shared<Name>();                                                      \
    MEMBERS(QUORVANE_CTOR_SET)                                                                   \
    return record;                                                                               \
  }

// --- union macros ------------------------------------------------------------

// NOLINTNEXTLINE(bugprone-macro-parentheses): F names the member that it declares
#define QUORVANE_ALTERNATIVE_FIELD(F, T) std::optional<T> F{};
#define QUORVANE_ALTERNATIVE_VISIT(F, T) visit(std::string_view(#F), self.F);
#define QUORVANE_ALTERNATIVE_POINTER(F, T) , const T*
#define QUORVANE_ALTERNATIVE_TYPE(F, T) , T

#define QUORVANE_INSTANCE_ACCESSORS(ALTERNATIVES)                                                \
  using Instance = std::variant<std::monostate ALTERNATIVES(QUORVANE_ALTERNATIVE_POINTER)>;       \
  using InstanceValue = std::variant<std::monostate ALTERNATIVES(QUORVANE_ALTERNATIVE_TYPE)>;     \
  [[nodiscard]] Instance GetActualInstance() const& {                                            \
    return ::quorvane::internal::model::FirstSet<Instance, true>(*this);                                   \
  }                                                                                              \
  void GetActualInstance() const&& = delete;                                                   \
  [[nodiscard]] friend Instance GetActualInstance(const Self* w) {                               \
    return w ? w->GetActualInstance() : Instance();                                              \
  }                                                                                              \
  [[nodiscard]] InstanceValue GetActualInstanceValue() const {                                   \
    return ::quorvane::internal::model::FirstSet<InstanceValue, false>(*this);                         \
  }
#define QUORVANE_INSTANCE_OneOf(ALTERNATIVES) QUORVANE_INSTANCE_ACCESSORS(ALTERNATIVES)
#define QUORVANE_INSTANCE_OneOfOrEmpty(ALTERNATIVES) QUORVANE_INSTANCE_ACCESSORS(ALTERNATIVES)
#define QUORVANE_INSTANCE_AnyOf(ALTERNATIVES)

#define QUORVANE_UNION(Name, KIND, ALTERNATIVES)                                            \
 public:                                                                                    \
  using Self = Name;                                                                        \
  static constexpr std::string_view kTypeName = #Name;                                      \
  static constexpr ::quorvane::internal::model::UnionKind kUnionKind = ::quorvane::internal::model::UnionKind::KIND; \
  ALTERNATIVES(QUORVANE_ALTERNATIVE_FIELD)                                                  \
  template <class S, class V>                                                               \
  static void VisitAlternatives(S& self, V&& visit) {                                       \
    ALTERNATIVES(QUORVANE_ALTERNATIVE_VISIT)                                                \
  }                                                                                         \
  ::quorvane::error UnmarshalJSON(std::string_view text) {                                  \
    return ::quorvane::internal::model::UnmarshalWrapper(*this, text);                                \
  }                                                                                         \
  [[nodiscard]] std::pair<std::string, ::quorvane::error> MarshalJSON() const {             \
    return ::quorvane::internal::model::MarshalWrapper(*this);                                        \
  }                                                                                         \
  QUORVANE_INSTANCE_##KIND(ALTERNATIVES)
