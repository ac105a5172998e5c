// Equality and numbers: what the plan engine's comparisons rest on.
#include <gtest/gtest.h>

#include "platform/values/value.h"

namespace platform::values {
namespace {

// Pins down when two values or numbers count as equal, how numbers are ordered and printed, and
// how null and unknown pass through nested values. N dereferences the parse result unchecked, so
// it takes valid text only; texts that must be refused go to Number::Parse directly.
Number N(std::string_view text) { return *Number::Parse(text); }

TEST(Value, SetsIgnoreOrderAndNullsKeepTheirType) {
  const Type s = Type::String();
  EXPECT_EQ(Value::Set(s, {Value::String("a"), Value::String("b")}),
            Value::Set(s, {Value::String("b"), Value::String("a"), Value::String("b")}));
  // An empty set is a value of its own and must not equal a missing one.
  EXPECT_NE(Value::Set(s, {}), Value::Null(Type::Set(s)));
  EXPECT_NE(Value::Null(Type::Set(s)), Value::Null(Type::Set(Type::Number())));
  EXPECT_NE(Value::Null(s), Value::Unknown(s));
  EXPECT_EQ(Value::Unknown(s), Value::Unknown(s));
  EXPECT_NE(Value::List(s, {Value::String("a"), Value::String("b")}),
            Value::List(s, {Value::String("b"), Value::String("a")}));
  // Unknown elements may stand for different values: none is dropped.
  EXPECT_EQ(Value::Set(s, {Value::Unknown(s), Value::Unknown(s)}).Elements().size(), 2U);
}

TEST(Value, UnknownsAsNullReachesNestedValues) {
  const Type elem = Type::Object({{"a", Type::String()}});
  const Value v = Value::Object({{"x", Value::Unknown(Type::Number())},
                                 {"s",
                                  Value::Set(elem, {Value::Object(elem, {{"a", Value::Unknown(Type::String())}})})}});
  // The inner object leaves "a" out, which makes it a null string, the same as the unknown "a"
  // after conversion.
  const Value want = Value::Object({{"x", Value::Null(Type::Number())},
                                    {"s", Value::Set(elem, {Value::Object(elem, {})})}});
  EXPECT_FALSE(v.IsWhollyKnown());
  EXPECT_EQ(v.UnknownsAsNull(), want);
  EXPECT_TRUE(want.IsWhollyKnown());
}

TEST(Value, AttributesOfNullAndUnknownObjectsFollowTheirObject) {
  const Type inner = Type::Object({{"a", Type::String()}});
  const Type outer = Type::Object({{"in", inner}});
  EXPECT_EQ(Value::Object(inner, {{"a", Value::String("x")}}).AttributeValue("a"), Value::String("x"));
  EXPECT_EQ(Value::Null(outer).AttributeValue("in"), Value::Null(inner));
  // The first step gives an unknown object of the inner type, so the second can still find "a" and
  // its type.
  EXPECT_EQ(Value::Unknown(outer).AttributeValue("in").AttributeValue("a"), Value::Unknown(Type::String()));
  EXPECT_EQ(Value::Null(outer).AttributeValue("in").AttributeValue("a"), Value::Null(Type::String()));
  // With no such attribute there is no type to give the null, so the result is the null of no
  // type.
  EXPECT_EQ(Value::Null(outer).AttributeValue("missing"), Value());
}

TEST(Number, KeepsDigitsAndComparesByValue) {
  EXPECT_EQ(N("1.50"), N("1.5"));
  EXPECT_EQ(N("100"), Number::FromInt64(100));
  EXPECT_EQ(*Number::FromDouble(0.1), N("0.1"));
  EXPECT_EQ(N("-0"), Number());
  // Comparing as text would put "10" before "9"; the order here is by magnitude, and reversed for
  // negative numbers.
  EXPECT_LT(N("9"), N("10"));
  EXPECT_LT(N("-10"), N("-9"));
  EXPECT_LT(N("0.12"), N("0.123"));
  // The point moves behind the first of 23 integer digits, hence the exponent 22, and all 24
  // digits are kept.
  EXPECT_EQ(N("12345678901234567890123.5").Text(), "1.23456789012345678901235e+22");
  EXPECT_EQ(N("1e25").Text(), "10000000000000000000000000");
  EXPECT_EQ(N("1e401").Text(), "1e+401");
  // This and the next line fix where small numbers switch form: six decimal places are written
  // out, the seventh brings an exponent.
  EXPECT_EQ(N("0.000001").Text(), "0.000001");
  EXPECT_EQ(N("1e-7").Text(), "1e-7");
  EXPECT_FALSE(Number::Parse("1."));
  EXPECT_FALSE(Number::Parse("."));
  EXPECT_FALSE(Number::Parse("+1"));
  EXPECT_FALSE(Number::Parse("1e"));
  EXPECT_FALSE(Number::Parse("0x10"));
}

// What counts is the value, not the spelling: 4.2e1 is 42 and is accepted. Both limits of the
// range are read exactly, and one step beyond either gives no value instead of wrapping.
TEST(Number, Int64ReadRejectsFractionsAndOverflow) {
  const struct {
    const char* text;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"4.2e1", 42},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"1.5", std::nullopt},
      {"1e19", std::nullopt},
      {"1e400", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(N(c.text).ToInt64(), c.want);
  }
}

}  // namespace
}  // namespace platform::values
