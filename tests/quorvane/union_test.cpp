// One-of and any-of decoding, and the writing of union wrappers.
#include <gtest/gtest.h>

#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"
#include "quorvane/model_get_user_user_id_parameter.h"
#include "quorvane/utils.h"
#include "tests/quorvane/fixtures.h"

namespace {

using namespace quorvane;
using namespace quorvane::internal;

// Each row is decoded into a wrapper with an integer member and a text member. A whole number
// fills Int64, a quoted "7" stays text although its content is a number, and null succeeds with
// both members empty. A number written with a fraction or an exponent is refused, so 1e3 fails
// even though its value is whole.
TEST(AnyOf, CertificateIdTakesTheFirstAlternativeThatFits) {
  struct Case {
    const char* in;
    std::optional<std::int64_t> id;
    std::optional<std::string> text;
    bool ok;
  };
  const Case cases[] = {
      {"0", 0, std::nullopt, true},
      {"-3", -3, std::nullopt, true},
      {"\"7\"", std::nullopt, "7", true},
      {"null", std::nullopt, std::nullopt, true},
      {"1.5", std::nullopt, std::nullopt, false},
      {"1e3", std::nullopt, std::nullopt, false},
      {"true", std::nullopt, std::nullopt, false},
      {"[]", std::nullopt, std::nullopt, false},
      {"{}", std::nullopt, std::nullopt, false},
      {"{", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    GetProxyHosts200ResponseInnerCertificateId w;
    // The old text has to disappear in each row. Without this preset, a decoder that left members
    // from an earlier use in place would still pass the rows that expect no text.
    w.String = "stale";
    const error err = w.UnmarshalJSON(c.in);
    if (c.ok) {
      EXPECT_FALSE(err) << c.in << ": " << err.Error();
    } else {
      // The name in parentheses is the wrapper's type, and the text is the same for a wrong type
      // and for broken JSON such as a lone brace.
      EXPECT_EQ(err.Error(), "data failed to match schemas in anyOf(GetProxyHosts200ResponseInnerCertificateId)")
          << c.in;
    }
    // The members are compared for the refused rows too: a failed decode leaves both empty instead
    // of keeping the stale text.
    EXPECT_EQ(w.Int64, c.id) << c.in;
    EXPECT_EQ(w.String, c.text) << c.in;
  }
}

TEST(AnyOf, WrapperIsWrittenAsItsFirstSetAlternative) {
  GetProxyHosts200ResponseInnerCertificateId w;
  const auto [none, noError] = w.MarshalJSON();
  EXPECT_EQ(none, "");
  EXPECT_FALSE(noError) << "an empty wrapper writes no text and no error";
  // The members are plain optionals, so nothing stops a caller from setting both. String is set
  // first and Int64 second, yet the output changes from "3" in quotes to a bare 3: the order of
  // the alternatives decides, not the order of assignment.
  w.String = "3";
  EXPECT_EQ(w.MarshalJSON().first, "\"3\"");
  w.Int64 = 3;
  EXPECT_EQ(w.MarshalJSON().first, "3");
}

TEST(AnyOf, ValueAlternativesInOrderWithTheEmptyObjectRejected) {
  using fixture::AnyValue;
  // Each call decodes into a new wrapper and returns it with its error, so no expectation depends
  // on the one before it.
  auto decode = [](const char* in) {
    AnyValue v;
    const error err = v.UnmarshalJSON(in);
    return std::make_pair(v, err);
  };
  EXPECT_EQ(decode("5").first.Float32, 5.0F);
  EXPECT_FALSE(decode("5").first.Int64.has_value()) << "numbers land in Float32, which comes first";
  // 16777217 is 2^24 + 1, the first whole number that a float cannot hold, and it rounds to
  // 16777216. The loss does not count as a mismatch, so the value does not move on to Int64.
  EXPECT_EQ(decode("16777217").first.Float32, 16777216.0F);
  EXPECT_EQ(decode("\"x\"").first.String, "x");
  // An empty array sets the member to an empty vector, which differs from a member that is not
  // set.
  EXPECT_EQ(decode("[]").first.ArrayOfAny, std::vector<Value>{});
  EXPECT_EQ(decode("[1,\"a\"]").first.ArrayOfAny, (std::vector<Value>{1, "a"}));
  EXPECT_EQ(decode(R"({"a":1})").first.MapmapOfStringAny, (Object{{"a", 1}}));
  const auto [empty, nullErr] = decode("null");
  EXPECT_FALSE(nullErr);
  EXPECT_EQ(empty.MarshalJSON().first, "");
  // An object with a member fits the map, but {} is refused. 1e39 lies above the largest float,
  // about 3.4e38, and no later alternative takes it either.
  for (const char* bad : {"{}", "true", "1e39"}) {
    EXPECT_EQ(decode(bad).second.Error(), "data failed to match schemas in anyOf(AnyValue)") << bad;
  }
}

// Here the matches are counted instead of stopping at the first one: 1.5 fits neither alternative,
// while null fits both and is therefore an error, unlike in the any-of wrapper above.
TEST(OneOf, UserIdMatchesExactlyOneAlternative) {
  struct Case {
    const char* in;
    std::optional<std::int64_t> id;
    std::optional<std::string> text;
    const char* error;
  };
  const Case cases[] = {
      {"12", 12, std::nullopt, ""},
      {"\"me\"", std::nullopt, "me", ""},
      {"1.5", std::nullopt, std::nullopt, "data failed to match schemas in oneOf(GetUserUserIDParameter)"},
      {"null", std::nullopt, std::nullopt, "data matches more than one schema in oneOf(GetUserUserIDParameter)"},
  };
  for (const auto& c : cases) {
    GetUserUserIDParameter u;
    // The preset 99 shows that a text value, and also a failed decode, clears the integer.
    u.Int64 = 99;
    EXPECT_EQ(u.UnmarshalJSON(c.in).Error(), c.error) << c.in;
    EXPECT_EQ(u.Int64, c.id) << c.in;
    EXPECT_EQ(u.String, c.text) << c.in;
  }
}

TEST(OneOf, ActualInstanceAndItsText) {
  GetUserUserIDParameter u;
  EXPECT_TRUE(std::holds_alternative<std::monostate>(u.GetActualInstanceValue()));
  EXPECT_EQ(parameterValueToString(u, "userID"), "<nil>");
  u.String = "me";
  EXPECT_EQ(std::get<std::string>(u.GetActualInstanceValue()), "me");
  // GetActualInstance holds a pointer to the member, so it has to be dereferenced;
  // GetActualInstanceValue on the line before holds the value itself.
  EXPECT_EQ(*std::get<const std::string*>(u.GetActualInstance()), "me");
  u.Int64 = 7;  // the first set member counts
  EXPECT_EQ(std::get<std::int64_t>(u.GetActualInstanceValue()), 7);
  EXPECT_EQ(parameterValueToString(u, "userID"), "7");
  // The free function takes a pointer to a wrapper, and a null pointer gives the same empty state
  // as a wrapper with nothing set.
  EXPECT_TRUE(
      std::holds_alternative<std::monostate>(GetActualInstance(static_cast<const GetUserUserIDParameter*>(nullptr))));
}

// GetActualInstance points into the wrapper, so a temporary does not offer
// it; the copying GetActualInstanceValue stays open to temporaries.
template <class W>
concept InstanceOffered = requires(W&& w) { std::forward<W>(w).GetActualInstance(); };
template <class W>
concept InstanceValueOffered = requires(W&& w) { std::forward<W>(w).GetActualInstanceValue(); };
static_assert(InstanceOffered<GetUserUserIDParameter&> && InstanceOffered<const GetUserUserIDParameter&>);
// The const case needs its own check: a const temporary can bind to a const lvalue reference, so
// an overload meant for lvalues would accept it unless it is ruled out.
static_assert(!InstanceOffered<GetUserUserIDParameter> && !InstanceOffered<const GetUserUserIDParameter>);
static_assert(InstanceValueOffered<GetUserUserIDParameter>);

TEST(OneOf, RecordAlternativeWithTheEmptyShortcutAndFieldPatterns) {
  using fixture::ProvidedExpansion;
  struct Case {
    const char* in;
    bool set;
    bool ok;
  };
  const Case cases[] = {
      {"{}", false, true},    // the empty shortcut
      {"{ }", false, false},  // not the shortcut: the record lacks "provider"
      {R"({"provider":"other"})", true, true},
      {R"({"provider":"letsencrypt","x":1})", true, true},  // unknown members become extras
      {R"({"provider":"others"})", false, false},           // fails the pattern
      {R"({"provider":5})", false, false},
  };
  for (const auto& c : cases) {
    ProvidedExpansion w;
    const error err = w.UnmarshalJSON(c.in);
    EXPECT_EQ(err.Error(), c.ok ? "" : "data failed to match schemas in oneOf(ProvidedExpansion)") << c.in;
    // A success does not imply a set member: the shortcut row is accepted and still leaves
    // Provided empty.
    EXPECT_EQ(w.Provided.has_value(), c.set) << c.in;
  }
  ProvidedExpansion w;
  ASSERT_FALSE(w.UnmarshalJSON(R"({"provider":"other","x":1})"));
  EXPECT_EQ(w.Provided->AdditionalProperties.at("x"), Value(1));
  EXPECT_EQ(w.MarshalJSON().first, R"({"provider":"other","x":1})");
  // Comparing addresses shows that the instance is the wrapper's own member and not a copy of it.
  EXPECT_EQ(std::get<const fixture::Provided*>(w.GetActualInstance()), &*w.Provided);
}

TEST(WrapperMembers, NullGivesAnEmptyWrapperByValueAndNoneByReference) {
  fixture::Sample s;
  ASSERT_FALSE(
      s.UnmarshalJSON(R"({"id":1,"tags":[],"meta":{},"child":{"name":"n"},"certificate_id":"9","opt_id":null})"));
  EXPECT_EQ(s.CertificateId.String, "9");
  EXPECT_FALSE(s.HasOptId());
  // The wrapper's message comes out of the enclosing record unchanged, with no field name put
  // before it.
  EXPECT_EQ(s.UnmarshalJSON(R"({"id":1,"tags":[],"meta":{},"child":{"name":"n"},"certificate_id":true})").Error(),
            "data failed to match schemas in anyOf(GetProxyHosts200ResponseInnerCertificateId)");
  // The same record is decoded again after the failure above, so a failed decode does not prevent
  // a later good one.
  ASSERT_FALSE(s.UnmarshalJSON(R"({"id":1,"tags":[],"meta":{},"child":{"name":"n"},"certificate_id":1,"opt_id":2})"));
  EXPECT_EQ(s.GetOptId().Int64, 2);
}

}  // namespace
