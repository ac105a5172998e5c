// The conversions that the state models share.
#include <gtest/gtest.h>

#include "internal/provider/models/conversions.h"
#include "quorvane/model_update_dead_host_request.h"

namespace {

using namespace internal::provider::models;
using platform::values::Value;
using quorvane::Object;

// Checks the shared conversions between the client's records and the framework's values, each from
// a small table of inputs and expected results. A test calls one conversion, then looks at the
// value and, where the conversion returns them, at the diagnostics beside it. JSON inputs pass
// through the client's own decoder in Parsed, and Texts flattens a resulting map so that one
// comparison covers keys, texts and nulls. The tests share only this constant context.
const fw::Context ctx;

// The elements of a map of strings, null ones as "(null)".
std::map<std::string, std::string> Texts(const fw::types::Map& m) {
  // The result is ordered by key, so a comparison does not depend on the order in which the map
  // hands out its elements.
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : m.Elements()) out[k] = v.IsNull() ? "(null)" : v.AsString();
  return out;
}

// A JSON object as the client decodes a record's `meta`.
Object Parsed(const std::string& text) {
  quorvane::UpdateDeadHostRequest record;
  // The text goes in verbatim as the value of `meta`, so it must be one complete JSON value: {"b":
  // 1} is decoded from {"meta": {"b": 1}}.
  const auto err = record.UnmarshalJSON(R"({"meta": )" + text + "}");
  EXPECT_FALSE(err) << text;
  // A record without a meta gives an empty object here instead of an exception.
  return record.Meta.value_or(Object());
}

TEST(MapMetaFrom, AbsentAndEmptyGiveNull) {
  // The second optional is engaged and holds an object without members. Both must end as the same
  // null map, so the state cannot tell an absent meta from an empty one.
  for (const auto& meta : {std::optional<Object>(), std::optional<Object>(Object{})}) {
    auto [m, diags] = MapMetaFrom(ctx, meta);
    EXPECT_TRUE(m.IsNull());
    // A null map still has to carry its element type.
    EXPECT_EQ(m.ElementType(), fw::types::StringType());
    EXPECT_TRUE(diags.empty());
  }
}

TEST(MapMetaFrom, TextsOfEveryKind) {
  // The numbers sit on both sides of the switch to exponent form: 123456 stays plain and 1000000
  // becomes 1e+06; 0.0001 stays plain and 0.00001 becomes 1e-05.
  auto [m, diags] = MapMetaFrom(ctx, Parsed(R"({
    "null": null, "text": "x y", "yes": true, "no": false,
    "five": 5, "neg": -2.5, "n123456": 123456, "million": 1000000, "n1234567": 1234567,
    "small": 0.0001, "smaller": 0.00001, "half": 0.5, "big": 12345678901234567890,
    "object": {"k": 1, "a": "x"}, "array": [1, "a", null], "empty": [], "nested": {"l": [true, {}]}
  })"));
  EXPECT_TRUE(diags.empty());
  // A null at the top stays a null element, while a null inside an array becomes the text <nil>.
  // Object keys come out sorted, so {"k": 1, "a": "x"} reads map[a:x k:1]. The 20-digit number
  // keeps 17 significant digits.
  EXPECT_EQ(Texts(m), (std::map<std::string, std::string>{
                          {"null", "(null)"},
                          {"text", "x y"},
                          {"yes", "true"},
                          {"no", "false"},
                          {"five", "5"},
                          {"neg", "-2.5"},
                          {"n123456", "123456"},
                          {"million", "1e+06"},
                          {"n1234567", "1.234567e+06"},
                          {"small", "0.0001"},
                          {"smaller", "1e-05"},
                          {"half", "0.5"},
                          {"big", "1.2345678901234567e+19"},
                          {"object", "map[a:x k:1]"},
                          {"array", "[1 a <nil>]"},
                          {"empty", "[]"},
                          {"nested", "map[l:[true map[]]]"},
                      }));
}

TEST(MapMetaFrom, MembersOfARecordMap) {
  quorvane::Map meta;
  meta.emplace("text", quorvane::MapValue(std::string("abc")));
  meta.emplace("flag", quorvane::MapValue(true));
  // An integer member, unlike the parsed numbers, is built from a 64-bit value; it must still read
  // "300".
  meta.emplace("seconds", quorvane::MapValue(std::int64_t{300}));
  meta.emplace("object", quorvane::MapValue(Parsed(R"({"b": 1, "a": [2.5]})")));
  // A value that holds nothing counts as null, like a JSON null.
  meta.emplace("null", quorvane::MapValue(quorvane::Value()));
  auto [m, diags] = MapMetaFrom(ctx, meta);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(
      Texts(m),
      (std::map<std::string, std::string>{
          {"text", "abc"}, {"flag", "true"}, {"seconds", "300"}, {"object", "map[a:[2.5] b:1]"}, {"null", "(null)"}}));
  EXPECT_TRUE(MapMetaFrom(ctx, quorvane::Map{}).first.IsNull());
}

TEST(DomainNames, ListsToSetsAndBack) {
  auto [none, d1] = SetDomainNamesFrom(ctx, std::nullopt);
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(none.ElementType(), fw::types::StringType());
  // Unlike an empty meta, an empty list stays a known, empty set; only an absent list becomes
  // null.
  auto [empty, d2] = SetDomainNamesFrom(ctx, std::vector<std::string>{});
  EXPECT_FALSE(empty.IsNull());
  EXPECT_FALSE(empty.IsUnknown());
  EXPECT_TRUE(empty.Elements().empty());
  auto [two, d3] = SetDomainNamesFrom(ctx, std::vector<std::string>{"b.example", "a.example"});
  EXPECT_TRUE(d1.empty() && d2.empty() && d3.empty());

  auto [names, back] = DomainNameElementsAs(ctx, two);
  EXPECT_TRUE(back.empty());
  // The names went in as b, a. Sorting them keeps the check free of whatever order the set
  // returns.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.example", "b.example"}));

  struct Case {
    fw::types::Set set;
    size_t errors;
  };
  // Null and empty sets both give an empty list without complaint; an unknown set has no elements
  // to give and is one error. Comparing size() as well rules out extra warnings.
  for (const Case& k :
       {Case{fw::types::Set::Null(fw::types::StringType()), 0}, Case{fw::types::Set::Empty(fw::types::StringType()), 0},
        Case{fw::types::Set::Unknown(fw::types::StringType()), 1}}) {
    auto [list, diags] = DomainNameElementsAs(ctx, k.set);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(diags.ErrorsCount(), k.errors);
    EXPECT_EQ(diags.size(), k.errors);
  }
}

// A configured 0 is kept by the attributes' semantic equality, not here.
TEST(NullableIdFrom, ZeroIsNull) {
  using fw::types::Int64;
  EXPECT_EQ(NullableIdFrom(7), Int64::Value(7));
  // Negative ids pass through unchanged: of these inputs only 0 turns into null.
  EXPECT_EQ(NullableIdFrom(-3), Int64::Value(-3));
  EXPECT_EQ(NullableIdFrom(0), Int64::Null());
}

TEST(CertificateId, OnlyTheIntegerCounts) {
  quorvane::GetProxyHosts200ResponseInnerCertificateId id;
  EXPECT_EQ(CertificateIdOf(id), 0);
  // A text in the id counts as no certificate, the same as an id with nothing set.
  id.String = "new";
  EXPECT_EQ(CertificateIdOf(id), 0);
  // The whole id is replaced, so the text set above does not linger beside the integer.
  id = CertificateIdFor(fw::types::Int64::Value(12));
  EXPECT_EQ(CertificateIdOf(id), 12);
  // A null id is written as the number 0, neither as JSON null nor as an empty text.
  EXPECT_EQ(CertificateIdFor(fw::types::Int64::Null()).MarshalJSON().first, "0");
}

}  // namespace
