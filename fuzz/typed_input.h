// Inputs of the value decoders' fuzzers: a type's JSON text, a line end,
// then the bytes to decode against that type. Reading the type from the
// input lets mutations reach every kind the decoders handle (tuples,
// dynamic slots, sets of objects, deep nesting), beyond the shapes of
// today's schemas; the seeds start from the provider's own schema types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fail.h"
#include "platform/values/msgpack.h"
#include "platform/values/type.h"
#include "platform/values/value.h"

namespace fuzz {

struct TypedInput {
  platform::values::Type type;
  std::string_view payload;
};

// The type and the payload, or nothing when the type does not read. A type
// read must write a text that reads back as the same type.
inline std::optional<TypedInput> SplitTypedInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto end = input.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view type_text = input.substr(0, end);
  auto type = platform::values::Type::FromJson(type_text);
  if (!type) return std::nullopt;
  const std::string written = type->ToJson();
  const auto again = platform::values::Type::FromJson(written);
  if (!again) Fail("written type does not read", written, again.error().message);
  if (!(*again == *type)) Fail("written type reads as another type", type_text, written);
  return TypedInput{*type, input.substr(end + 1)};
}

inline std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

// A decoded value goes back to Terraform as MessagePack: it must fit its
// type, encode, decode to an equal value and encode to the same bytes again.
inline void CheckMsgpackRoundTrip(const platform::values::Value& value, const platform::values::Type& type) {
  using platform::values::DecodeMsgpack;
  using platform::values::EncodeMsgpack;
  if (!value.Conforms(type)) Fail("decoded value does not fit its type", type.ToJson(), value.GetType().ToJson());
  const auto first = EncodeMsgpack(value, type);
  if (!first) Fail("decoded value does not encode", type.ToJson(), first.error().message);
  const auto again = DecodeMsgpack(*first, type);
  if (!again) Fail("written bytes do not decode", Hex(*first), again.error().message);
  const auto second = EncodeMsgpack(*again, type);
  if (!second) Fail("decoded again, does not encode", Hex(*first), second.error().message);
  if (!(*again == value)) Fail("decoded again, not equal", Hex(*first), Hex(*second));
  if (*second != *first) Fail("written differently the second time", Hex(*first), Hex(*second));
}

}  // namespace fuzz
