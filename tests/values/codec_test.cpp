// The wire codecs on the inputs that break codecs: both kinds of unknown,
// typed nulls, sets, nested objects, big and fractional numbers, bad bytes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "platform/values/json.h"
#include "platform/values/msgpack.h"

namespace platform::values {
namespace {

// Whether AddressSanitizer instruments the build: GCC tells with a macro,
// clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in its own nested condition because a preprocessor without __has_feature
// cannot parse the call, not even behind a defined() check in the same expression.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Each byte becomes two lower-case digits, high half first, with one space between bytes: 0xcb
// gives 12 and 11, so "cb". This is the spelling the case tables use, so results can be compared
// with them directly.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The loop variable must be unsigned: where char is signed, a byte such as 0xd4 would be
  // negative, and its shifted value would index before the start of digits.
  for (const unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The reverse of Hex, taking two digits at a time and skipping spaces wherever a pair may start. A
// lone last digit is dropped, because the loop needs two characters, and std::stoi throws on text
// that does not start with a hex digit. Zero bytes are kept, since the result carries its own
// length.
std::string Bytes(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// The parse result is dereferenced unchecked, so the text must be a valid number. Going through
// text gives the tests fractions and integers that Value::Int cannot take.
Value Num(std::string_view text) { return Value::Num(*Number::Parse(text)); }

const Type kStr = Type::String();
const Type kNum = Type::Number();

// One row checked in both directions. The type is that of the slot handed to the codec, which may
// differ from the value's own type: the dynamic rows put a string value in a dynamic slot.
struct EncodeCase {
  const char* name;
  Type type;
  Value value;
  const char* hex;
};

// Every row must encode to exactly these bytes and decode back to an equal value, so the table
// fixes which of several legal MessagePack forms the encoder picks. Integers take the shortest
// form: -32 still fits the one-byte form e0, while -33 needs d0 and the byte 256 - 33 = 223, or
// df.
TEST(Msgpack, EncodesAndDecodesTheWireForms) {
  const Type obj = Type::Object({{"b", kNum}, {"a", kStr}});
  // Numbers that fit neither an integer form nor a float64 exactly travel as text: the 30 digits
  // of the big integer follow be, which is a0 plus the length 30. A dynamic slot holds a
  // two-element array, first the type's JSON as binary (c4 08 announces the 8 bytes of "string"
  // with its quotes), then the value; only a null of no type is a bare c0.
  const EncodeCase cases[] = {
      {"null", kStr, Value::Null(kStr), "c0"},
      {"unknown", kStr, Value::Unknown(kStr), "d4 00 00"},
      {"unknown object", obj, Value::Unknown(obj), "d4 00 00"},
      {"typed nulls inside an object, keys ascending", obj, Value::Object(obj, {{"b", Value::Int(1)}}),
       "82 a1 61 c0 a1 62 01"},
      {"bool", Type::Bool(), Value::Bool(true), "c3"},
      {"fixint", kNum, Value::Int(127), "7f"},
      {"negative fixint", kNum, Value::Int(-32), "e0"},
      {"uint8", kNum, Value::Int(128), "cc 80"},
      {"int8", kNum, Value::Int(-33), "d0 df"},
      {"uint16", kNum, Value::Int(65535), "cd ff ff"},
      {"int64 max", kNum, Value::Int(INT64_MAX), "cf 7f ff ff ff ff ff ff ff"},
      {"int64 min", kNum, Value::Int(INT64_MIN), "d3 80 00 00 00 00 00 00 00"},
      {"fraction as float64", kNum, Num("1.5"), "cb 3f f8 00 00 00 00 00 00"},
      {"big integer as text", kNum, Num("123456789012345678901234567890"),
       "be 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30"},
      {"precise fraction as text", kNum, Num("0.10000000000000000000001"),
       "b9 30 2e 31 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 31"},
      {"set in canonical order", Type::Set(kStr), Value::Set(kStr, {Value::String("b"), Value::String("a")}),
       "92 a1 61 a1 62"},
      {"map keys ascending", Type::Map(kNum), Value::Map(kNum, {{"z", Value::Int(1)}, {"a", Value::Int(2)}}),
       "82 a1 61 02 a1 7a 01"},
      {"set of nested objects", Type::Set(Type::Object({{"m", Type::Map(kStr)}})),
       Value::Set(Type::Object({{"m", Type::Map(kStr)}}),
                  {Value::Object({{"m", Value::Map(kStr, {{"k", Value::String("v")}})}})}),
       "91 81 a1 6d 81 a1 6b a1 76"},
      {"unknown inside a list", Type::List(kStr), Value::List(kStr, {Value::Unknown(kStr), Value::String("x")}),
       "92 d4 00 00 a1 78"},
      {"dynamic carries its type", Type::Dynamic(), Value::String("x"), "92 c4 08 22 73 74 72 69 6e 67 22 a1 78"},
      {"typed null in a dynamic slot keeps its type", Type::Dynamic(), Value::Null(kStr),
       "92 c4 08 22 73 74 72 69 6e 67 22 c0"},
      {"typed unknown in a dynamic slot keeps its type", Type::Dynamic(), Value::Unknown(kStr),
       "92 c4 08 22 73 74 72 69 6e 67 22 d4 00 00"},
      {"null of no type in a dynamic slot", Type::Dynamic(), Value(), "c0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto encoded = EncodeMsgpack(c.value, c.type);
    // An assertion is needed here, not an expectation, because the next line dereferences the
    // result. It leaves the whole test, so the rows after a failing one do not run.
    ASSERT_TRUE(encoded.ok()) << encoded.error().message;
    EXPECT_EQ(Hex(*encoded), c.hex);
    const auto decoded = DecodeMsgpack(*encoded, c.type);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    // Equality covers the type as well, so a typed null from a dynamic slot must come back as a
    // null string, not as a null of no type.
    EXPECT_EQ(*decoded, c.value);
  }
}

// A row checked in one direction only: several byte forms may decode to the same value, so
// encoding the wanted value need not give these bytes back.
struct DecodeCase {
  const char* name;
  Type type;
  const char* hex;
  Value want;
};

TEST(Msgpack, AcceptsEveryFormTerraformMayWrite) {
  const Type obj = Type::Object({{"a", kStr}, {"b", kNum}});
  // In the first row c7 03 0c announces an extension of 3 bytes with type 12, and its body 81 01
  // c2 is a map from 1 to false. The refinements are dropped, so the result equals a plain
  // unknown. The object row gives only "b" (a1 62) with 7, and "a" becomes a null string.
  const DecodeCase cases[] = {
      {"refined unknown (ext 12 with a map of refinements)", kStr, "c7 03 0c 81 01 c2", Value::Unknown(kStr)},
      {"refined unknown as fixext", Type::Set(kStr), "d5 0c 81 01", Value::Unknown(Type::Set(kStr))},
      {"unknown as ext8", kNum, "c7 00 00", Value::Unknown(kNum)},
      {"small integer in a wide form", kNum, "d3 00 00 00 00 00 00 00 05", Value::Int(5)},
      {"uint64 beyond int64", kNum, "cf ff ff ff ff ff ff ff ff", Num("18446744073709551615")},
      {"float32", kNum, "ca 3f c0 00 00", Num("1.5")},
      {"integral float64", kNum, "cb 40 59 00 00 00 00 00 00", Value::Int(100)},
      {"number as text with exponent", kNum, "a4 31 65 32 35", Num("1e25")},
      {"object keys in any order, missing ones null", obj, "81 a1 62 07", Value::Object(obj, {{"b", Value::Int(7)}})},
      {"set duplicates collapse", Type::Set(kStr), "93 a1 61 a1 62 a1 61",
       Value::Set(kStr, {Value::String("a"), Value::String("b")})},
      {"string as bin", kStr, "c4 01 78", Value::String("x")},
      {"str16", kStr, "da 00 01 78", Value::String("x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = DecodeMsgpack(Bytes(c.hex), c.type);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, c.want);
  }
}

// The cases cover broken framing, well-formed bytes that do not fit the type, and numbers with no
// finite value. Only the failure is checked, not its message, so a row passes whatever the reason
// for the refusal.
TEST(Msgpack, RefusesMalformedBytesAndWrongShapes) {
  const Type obj = Type::Object({{"a", kStr}});
  const struct {
    const char* name;
    Type type;
    // A std::string and not a C string, because several inputs contain zero bytes that would
    // otherwise end them early.
    std::string bytes;
  } cases[] = {
      {"empty input", kStr, ""},
      {"reserved byte", kStr, Bytes("c1")},
      {"truncated string", kStr, Bytes("a5 61 62")},
      {"truncated integer", kNum, Bytes("cd 01")},
      {"array longer than the input", Type::List(kStr), Bytes("dd 7f ff ff ff a1 61")},
      {"map longer than the input", Type::Map(kStr), Bytes("df ff ff ff ff")},
      {"bytes after the value", kStr, Bytes("a1 61 c0")},
      {"string where a number goes", kNum, Bytes("a1 61")},
      {"text that is no number", kNum, Bytes("a3 61 62 63")},
      {"NaN", kNum, Bytes("cb 7f f8 00 00 00 00 00 00")},
      {"infinity", kNum, Bytes("cb 7f f0 00 00 00 00 00 00")},
      {"integer map key", Type::Map(kStr), Bytes("81 01 a1 61")},
      {"attribute the type lacks", obj, Bytes("81 a1 7a a1 61")},
      {"duplicate attribute", obj, Bytes("82 a1 61 a1 78 a1 61 a1 79")},
      {"other extension type", kStr, Bytes("d4 05 00")},
      {"array where an object goes", obj, Bytes("91 c0")},
      {"dynamic with a bad type", Type::Dynamic(), Bytes("92 a4 6e 6f 70 65 c0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = DecodeMsgpack(c.bytes, c.type);
    EXPECT_FALSE(decoded.ok());
  }
}

TEST(Msgpack, RefusesDeeplyNestedDynamicValues) {
  // Each level: [type JSON "dynamic"... ] nests one more dynamic value.
  std::string bytes;
  // One level is 11 bytes: 92 opens a two-element array, a9 and 9 bytes give the type "dynamic"
  // with its quotes, and the next level is the second element. At 100000 levels, a decoder that
  // recursed without a depth limit could run out of stack instead of returning an error.
  for (int i = 0; i < 100000; ++i) bytes += Bytes("92 a9 22 64 79 6e 61 6d 69 63 22");
  // A null closes the innermost level, so the input is not cut short.
  bytes += Bytes("c0");
  EXPECT_FALSE(DecodeMsgpack(bytes, Type::Dynamic()).ok());
}

TEST(Msgpack, AnArrayCountIsNoReasonToReserveMemory) {
  // A count as large as the input, but the first element already runs past
  // its end: the decoder must fail on the data, not while allocating for
  // elements that never come. The address space is capped well below what
  // the claimed count would take.
  constexpr std::uint32_t kCount = 16U << 20;
  std::string bytes = Bytes("dd") + std::string(4, '\0');
  // Writes the count big-endian over the four zero bytes, starting at index 1 to keep the dd
  // marker: shift 24 gives 01, the other three give 00.
  for (int shift = 24, i = 1; shift >= 0; shift -= 8, ++i) bytes[i] = static_cast<char>((kCount >> shift) & 0xff);
  // The first element is a string claiming 2147483647 bytes, far more than the padding that
  // follows, so decoding must stop there.
  bytes += Bytes("db 7f ff ff ff");
  // The padding leaves at least one byte for each claimed element, so comparing the count with the
  // bytes left cannot reject the array.
  bytes.resize(bytes.size() + kCount, 'x');
  // Keeps the test meaningful: if Value shrank to 32 bytes or less, reserving for all elements
  // would come closer to the cap of 256 MiB, and this check would fail first.
  ASSERT_GT(kCount * sizeof(Value), 512U << 20);
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than the cap leaves";
  // The body runs in a child process, so the lowered limit and the exit do not touch the other
  // tests. The cap is the size already mapped, read in KiB from VmSize, plus 256 MiB. Exit code 0
  // needs an error that says "ends early"; a failed allocation or another error does not pass.
  EXPECT_EXIT(
      {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        std::ifstream status("/proc/self/status");
        std::string line;
        std::size_t used_kib = 0;
        while (std::getline(status, line))
          if (line.rfind("VmSize:", 0) == 0) used_kib = std::stoul(line.substr(7));
        limit.rlim_cur = used_kib * 1024 + (256U << 20);
        setrlimit(RLIMIT_AS, &limit);
        const auto decoded = DecodeMsgpack(bytes, Type::List(kStr));
        std::exit(!decoded.ok() && decoded.error().message.find("ends early") != std::string::npos ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Msgpack, SurvivesArbitraryBytes) {
  const Type inner = Type::Object({{"n", kNum}, {"s", Type::Set(kStr)}, {"m", Type::Map(kStr)}});
  const Type type = Type::Object({{"list", Type::List(inner)}, {"one", inner}, {"d", Type::Dynamic()}});
  // The sample holds a fraction, a set, an unknown object and a dynamic value, and leaves out "m",
  // which becomes null, so that damage can hit many wire forms.
  const Value sample = Value::Object(
      type, {{"list", Value::List(inner, {Value::Object(inner, {{"n", Num("1.25")},
                                                                {"s", Value::Set(kStr, {Value::String("x")})}})})},
             {"one", Value::Unknown(inner)},
             {"d", Value::Int(3)}});
  const auto valid = EncodeMsgpack(sample, type);
  ASSERT_TRUE(valid.ok());
  // The fixed seed makes each run damage the bytes in the same way, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes = *valid;
    if (round % 3 == 0) {
      // The new length runs from 0 to the full size, so both empty and undamaged input can occur.
      bytes.resize(rng() % (bytes.size() + 1));
    } else {
      // The condition draws a new bound on every pass, so between one and four bytes are
      // overwritten. Drawing the bound once before the loop would change the whole sequence that
      // the seed gives.
      for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    }
    const auto decoded = DecodeMsgpack(bytes, type);
    // Damaged bytes may still be a valid encoding, so success is allowed, but the value must then
    // fit the requested type.
    if (decoded.ok()) {
      EXPECT_TRUE(decoded->Conforms(type));
    }
  }
}

TEST(Msgpack, EncodingRefusesAValueOfAnotherType) {
  EXPECT_FALSE(EncodeMsgpack(Value::String("x"), kNum).ok());
  EXPECT_FALSE(EncodeMsgpack(Value::Object({{"a", Value::String("x")}}), Type::Object({{"b", kStr}})).ok());
  // In a dynamic slot the value is held to its own type.
  const Value misfit = Value::Object(Type::Object({{"a", kNum}}), {{"a", Value::String("x")}});
  EXPECT_FALSE(EncodeMsgpack(misfit, Type::Dynamic()).ok());
  // The same misfit one level down, so the check must also reach dynamic elements inside a list.
  EXPECT_FALSE(EncodeMsgpack(Value::List(Type::Dynamic(), {misfit}), Type::List(Type::Dynamic())).ok());
}

TEST(Json, DecodesRawStateAgainstTheCurrentType) {
  const Type elem = Type::Object({{"path", kStr}, {"port", kNum}});
  const Type type = Type::Object({{"id", kNum},
                                  {"big", kNum},
                                  {"frac", kNum},
                                  {"name", kStr},
                                  {"on", Type::Bool()},
                                  {"tags", Type::Set(kStr)},
                                  {"meta", Type::Map(kStr)},
                                  {"items", Type::Set(elem)},
                                  {"added_later", kStr}});
  // The text differs from the type on purpose: "removed" and the nested "old" are not in the type
  // and are skipped, "added_later" is absent and becomes a typed null, and the second "b" in
  // "tags" collapses.
  const auto v = DecodeJson(R"({"id": 42, "big": 123456789012345678901234567890, "frac": 0.10000000000000000000001,
      "name": "x", "on": true, "tags": ["b", "a", "b"], "meta": {"k": null}, "removed": {"deep": [1]},
      "items": [{"path": "/", "port": 80, "old": 1}]})",
                            type, {.ignore_unknown_attributes = true});
  ASSERT_TRUE(v.ok()) << v.error().message;
  EXPECT_EQ(*v->Attribute("id"), Value::Int(42));
  // Comparing the text shows any lost digit; a double keeps about 17 significant digits, fewer
  // than the 30 here.
  EXPECT_EQ(v->Attribute("big")->AsNumber().Text(), "123456789012345678901234567890");
  EXPECT_EQ(v->Attribute("frac")->AsNumber().Text(), "0.10000000000000000000001");
  EXPECT_EQ(*v->Attribute("tags"), Value::Set(kStr, {Value::String("a"), Value::String("b")}));
  EXPECT_EQ(*v->Attribute("meta"), Value::Map(kStr, {{"k", Value::Null(kStr)}}));
  EXPECT_EQ(*v->Attribute("items"),
            Value::Set(elem, {Value::Object(elem, {{"path", Value::String("/")}, {"port", Value::Int(80)}})}));
  EXPECT_EQ(*v->Attribute("added_later"), Value::Null(kStr));
  EXPECT_TRUE(v->Conforms(type));
}

TEST(Json, RefusesBadTextAndWrongShapes) {
  const Type type = Type::Object({{"id", kNum}});
  const struct {
    const char* name;
    const char* text;
    // True in all cases but one, so that an unknown attribute cannot be the reason for the other
    // refusals. The deeply nested case puts its arrays under the unknown "x", so skipped content
    // must obey the depth limit too.
    bool ignore_unknown;
  } cases[] = {
      {"not JSON", "{\"id\": ", true},
      {"trailing garbage", "{} x", true},
      {"string that is no number", R"({"id": "abc"})", true},
      {"array for an object", "[1]", true},
      {"unknown attribute when not ignored", R"({"id": 1, "x": 2})", false},
      {"nested too deeply",
       "{\"id\": 1, \"x\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]}",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeJson(c.text, type, {.ignore_unknown_attributes = c.ignore_unknown}).ok());
  }
}

TEST(TypeJson, RoundTripsEveryKind) {
  const Type types[] = {
      kStr,
      kNum,
      Type::Bool(),
      Type::Dynamic(),
      Type::List(kStr),
      Type::Set(Type::Object({{"b", kNum}, {"a", Type::Map(Type::Bool())}})),
      Type::Tuple({kStr, kNum}),
  };
  for (const auto& t : types) {
    SCOPED_TRACE(t.ToJson());
    const auto back = Type::FromJson(t.ToJson());
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, t);
  }
  // The attributes are declared as b, a but written as a, b, so the JSON text does not depend on
  // the order of declaration.
  EXPECT_EQ(Type::Set(Type::Object({{"b", kNum}, {"a", kStr}})).ToJson(),
            R"(["set",["object",{"a":"string","b":"number"}]])");
}

TEST(TypeJson, RefusesUnknownTypes) {
  // In turn: an unknown name, a list without its element type, an object whose attributes are an
  // array, an unknown container, unfinished JSON, and JSON that is neither a string nor an array.
  for (const char* text : {"\"str\"", "[\"list\"]", "[\"object\",[]]", "[\"wat\",\"string\"]", "{", "42"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Type::FromJson(text).ok());
  }
}

}  // namespace
}  // namespace platform::values
