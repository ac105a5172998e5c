// The JSON wire form: string escapes, number forms, and the reader's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "quorvane/internal/json.h"

namespace {

using namespace quorvane;
using namespace quorvane::internal;

// Compares the JSON writer and reader with exact texts, so even a changed word in an error message
// fails a test. The writers put their output in a string passed by the caller, and the
// floating-point ones return an error that tests false on success. In the other direction Parse
// returns a node tree with an error, and ToValue turns that tree into a Value, where repeated
// object members collapse into one.
std::string Str(std::string_view s) {
  std::string out;
  json::WriteString(out, s);
  return out;
}

TEST(JsonWriter, EscapesStringsForHtmlAndInvalidUtf8) {
  struct Case {
    std::string in, out;
  };
  // The explicit length of 3 is needed for the case that starts with a NUL byte; built from the
  // bare literal, the string would be empty. U+2028 and U+2029 are escaped although they are valid
  // UTF-8, while 0x7f goes out as it is.
  const Case cases[] = {
      {"a<b&c>", R"("a\u003cb\u0026c\u003e")"},
      {"\"\\/", R"("\"\\/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
      {"h\xC3\xA9llo \xF0\x9F\x98\x80", "\"h\xC3\xA9llo \xF0\x9F\x98\x80\""},
      {"\xff", R"("\ufffd")"},
      {"a\xE2\x82", R"("a\ufffd\ufffd")"},          // truncated sequence: each byte
      {"\xC0\xAF", R"("\ufffd\ufffd")"},            // overlong form
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(Str(c.in), c.out) << c.out;
}

TEST(JsonWriter, WritesShortestNumbersInPlainOrExponentForm) {
  struct Case64 {
    double in;
    const char* out;
  };
  // Plain form runs from 1e-6 up to, but not including, 1e21: 1e20 gets all its zeros, 1e21 and
  // 1e-7 get an exponent. The literal 9007199254740993.0 is 2^53+1, which no double holds, so it
  // is already 9007199254740992 when the writer sees it.
  for (const auto& c : {Case64{0, "0"}, Case64{-0.0, "-0"}, Case64{7, "7"}, Case64{0.1 + 0.2, "0.30000000000000004"},
                        Case64{1e20, "100000000000000000000"}, Case64{1e21, "1e+21"}, Case64{1.5e300, "1.5e+300"},
                        Case64{1e-6, "0.000001"}, Case64{1e-7, "1e-7"}, Case64{-2.5e-10, "-2.5e-10"},
                        Case64{5e-324, "5e-324"}, Case64{9007199254740993.0, "9007199254740992"},
                        // The shortest digits, not the exact value, padded with zeros.
                        Case64{1.2345678901234567e20, "123456789012345670000"}}) {
    std::string out;
    EXPECT_FALSE(json::WriteFloat64(out, c.in));
    EXPECT_EQ(out, c.out);
  }
  struct Case32 {
    float in;
    const char* out;
  };
  // Digits are the shortest for a float, not for a double: widened to double, 0.1F would need
  // 0.10000000149011612. 16777217 is 2^24+1 and rounds to 16777216 in the literal itself.
  for (const auto& c : {Case32{0.1F, "0.1"}, Case32{16777217.0F, "16777216"}, Case32{1e21F, "1e+21"},
                        Case32{3.4028235e38F, "3.4028235e+38"}, Case32{1e-7F, "1e-7"}, Case32{5.5F, "5.5"},
                        Case32{1e-6F, "0.000001"}, Case32{-0.25F, "-0.25"},
                        // The shortest digits, not the exact value (100000002004087734272, 123456792).
                        Case32{1e20F, "100000000000000000000"}, Case32{123456789.0F, "123456790"}}) {
    std::string out;
    EXPECT_FALSE(json::WriteFloat32(out, c.in));
    EXPECT_EQ(out, c.out);
  }
  std::string out;
  EXPECT_EQ(json::WriteFloat64(out, std::nan("")).Error(), "json: unsupported value: NaN");
  EXPECT_EQ(json::WriteFloat32(out, -std::numeric_limits<float>::infinity()).Error(), "json: unsupported value: -Inf");
  json::WriteInt(out, std::numeric_limits<std::int64_t>::min());
  // The string holds the integer alone, so neither failed write above may leave text in it.
  EXPECT_EQ(out, "-9223372036854775808");
}

TEST(JsonWriter, SortsObjectMembersByteWise) {
  // Byte order puts "B" (0x42) before "a" (0x61), and the two-byte key starting with 0xC3 last.
  // Array elements keep their order.
  const Value v(Object{{"b", 1}, {"B", Array{Value(), true, "x"}}, {"a", Object{}}, {"\xC3\xA9", 2.5}});
  EXPECT_EQ(json::Marshal(v).first, "{\"B\":[null,true,\"x\"],\"a\":{},\"b\":1,\"\xC3\xA9\":2.5}");
}

TEST(JsonReader, ReportsSyntaxErrors) {
  struct Case {
    std::string in, error;
  };
  // In "01" the 0 is a complete value, so the 1 counts as text after it. 1e400 is well-formed but
  // too large for a double, hence an unmarshal error and not a syntax error.
  const Case cases[] = {
      {"", "unexpected end of JSON input"},
      {"  ", "unexpected end of JSON input"},
      {"{", "unexpected end of JSON input"},
      {"[1,]", "invalid character ']' looking for beginning of value"},
      {"01", "invalid character '1' after top-level value"},
      {"[1] x", "invalid character 'x' after top-level value"},
      {"-", "unexpected end of JSON input"},
      {"1.e5", "invalid character 'e' in numeric literal"},
      {"tru", "unexpected end of JSON input"},
      {"trux", "invalid character 'x' in literal true (expecting 'e')"},
      {"{\"a\" 1}", "invalid character '1' after object key"},
      {"{1:2}", "invalid character '1' looking for beginning of object key string"},
      {"{\"a\":1 \"b\":2}", "invalid character '\"' after object key:value pair"},
      {"[1 2]", "invalid character '2' after array element"},
      {"\"a\nb\"", "invalid character '\\n' in string literal"},
      {"\"\\x\"", "invalid character 'x' in string escape code"},
      {"'a'", "invalid character '\\'' looking for beginning of value"},
      {"[1e400]", "json: cannot unmarshal number 1e400 into value of type float64"},
      {std::string(1001, '[') + std::string(1001, ']'), "exceeded max depth"},
  };
  // The input is cut to 20 characters in the failure message because the nesting case is 2002
  // characters long.
  for (const auto& c : cases) EXPECT_EQ(json::Parse(c.in).second.Error(), c.error) << c.in.substr(0, 20);
  // Exactly 1000 levels still parse; the table above shows 1001 failing.
  EXPECT_FALSE(json::Parse(std::string(1000, '[') + std::string(1000, ']')).second);
}

TEST(JsonReader, KeepsExactSpansDuplicatesAndDecodedText) {
  const std::string text =
      R"( {"a": { "x" : [1, 2.50] }, "a": 7, "s": "\u00e9\ud83d\ude00\ud800x\/", "n": -0, "u": 1e-400} )";
  auto [node, err] = json::Parse(text);
  ASSERT_FALSE(err);
  ASSERT_EQ(node.members.size(), 5U);
  // The text of a node is its source, inner spaces included but without those around it. That is
  // also why 2.50 keeps its last zero below.
  EXPECT_EQ(node.members[0].second.text, R"({ "x" : [1, 2.50] })");
  EXPECT_EQ(node.members[0].second.members[0].second.items[1].text, "2.50");
  EXPECT_EQ(node.members[1].second.text, "7");
  EXPECT_EQ(node.members[2].second.string, "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBDx/");
  // Underflow is no error: 1e-400 reads as zero, whereas 1e400 is refused.
  EXPECT_EQ(node.members[4].second.number, 0.0);

  const Value v = json::ToValue(node);
  EXPECT_EQ(*v.AsObject()->at("a").AsNumber(), 7);  // the later duplicate wins
  // The sign bit is tested because -0 compares equal to 0.
  EXPECT_TRUE(std::signbit(*v.AsObject()->at("n").AsNumber()));
  // Invalid UTF-8 inside a string is read as U+FFFD.
  EXPECT_EQ(json::Parse("\"a\xff\"").first.string, "a\xEF\xBF\xBD");
}

}  // namespace
