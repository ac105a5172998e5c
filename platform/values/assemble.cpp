/*
 * Builds collection and number values for the wire decoders. Sequence and Members walk the entries
 * through callbacks, choose the type each one is read against, and stop at the first error.
 * Callbacks run in index order, and in Members an entry's name is fetched before its value, so a
 * format that reads straight from a byte stream fits as well as one parsed ahead.
 */
#include "platform/values/assemble.h"

#include <algorithm>

namespace platform::values::assemble {

namespace {

// Elements reserved ahead of reading them: a count may be only a claim, so
// beyond this the vector grows as elements actually arrive.
constexpr std::size_t kMaxReserve = 1024;

}  // namespace

Result<Value> Sequence(const Type& type, std::size_t count, const ReadElement& read) {
  const bool tuple = type.Kind() == TypeKind::Tuple;
  const auto& tuple_types = type.TupleElementTypes();
  // Checked ahead of the loop because tuple_types is indexed by position there: 3 elements against
  // two types fail before any is read.
  if (tuple && count != tuple_types.size()) {
    return MakeError("tuple has " + std::to_string(count) + " elements, want " + std::to_string(tuple_types.size()));
  }
  std::vector<Value> elements;
  elements.reserve(std::min(count, kMaxReserve));
  for (std::size_t i = 0; i < count; ++i) {
    auto e = read(i, tuple ? tuple_types[i] : type.ElementType());
    if (!e) return e;
    elements.push_back(std::move(e).value());
  }
  if (tuple) return Value::Tuple(std::move(elements));
  if (type.Kind() == TypeKind::Set) return Value::Set(type.ElementType(), std::move(elements));
  return Value::List(type.ElementType(), std::move(elements));
}

Result<Value> NumberFromText(std::string_view text) {
  const auto n = Number::Parse(text);
  if (!n) return MakeError(std::string(1, '"').append(text).append("\" is not a number"));
  return Value::Num(*n);
}

Result<Value> Members(const Type& type, std::size_t count, const ReadName& name, const ReadMember& read,
                      MemberRules rules) {
  const bool map = type.Kind() == TypeKind::Map;
  NamedValues members;
  for (std::size_t i = 0; i < count; ++i) {
    auto key = name(i);
    if (!key) return key.error();
    const Type* member_type = map ? &type.ElementType() : type.AttributeType(*key);
    // Only an object can get here, since a map reads every key against its one element type.
    if (member_type == nullptr) {
      if (rules.skip_unknown_attributes) continue;
      return MakeError("unsupported attribute \"" + *key + "\"");
    }
    auto v = read(i, *member_type);
    if (!v) return v;
    // The value has been read by now, so a repeated name with a bad value reports the value's
    // error instead.
    if (members.contains(*key) && rules.refuse_duplicates) {
      return MakeError(map ? "duplicate map key" : "duplicate attribute");
    }
    members.insert_or_assign(std::move(key).value(), std::move(v).value());
  }
  if (map) return Value::Map(type.ElementType(), std::move(members));
  return Value::Object(type, std::move(members));
}

}  // namespace platform::values::assemble
