// The record conventions: encoding through the member map, the four decoding
// forms with their error texts, and the accessors.
#include <gtest/gtest.h>

#include "quorvane/model_create_certificate_400_response.h"
#include "quorvane/model_health_200_response.h"
#include "quorvane/model_refresh_token_200_response.h"
#include "quorvane/model_request_token_request.h"
#include "tests/quorvane/fixtures.h"

namespace {

using namespace quorvane;
using namespace quorvane::internal;
using fixture::LenientSample;
using fixture::PlainSample;
using fixture::Sample;
using fixture::StrictSample;
using fixture::TestLeaf;

// Pins down how records are decoded, written and read through their accessors. JSON text goes in
// through UnmarshalJSON, or through model::DecodeJSON for plain decoding, and the outcome is
// checked by accessors, by exact error text or by writing the record again with Json, which also
// fails the test if writing fails. Several tests decode into the same record repeatedly, so what
// one call leaves behind is part of the next check and the order of the statements matters.
template <class R>
std::string Json(const R& r) {
  auto [text, err] = r.MarshalJSON();
  EXPECT_FALSE(err) << err.Error();
  return text;
}

TEST(RequiredMemberDecoding, ReportsTheFirstMissingMemberInFieldOrder) {
  struct Case {
    const char* in;
    const char* error;
  };
  // A null member counts as present, so "version":null passes the outer check and then fails
  // inside, where null acts like an object without members and major is the first one missed. The
  // presence check wants the exact name, hence "Status" does not stand in for status. Malformed
  // text is reported as such, even where a member is missing too.
  const Case cases[] = {
      {"{}", "no value given for required property status"},
      {"null", "no value given for required property status"},
      {R"({"version":{"major":1,"minor":2,"revision":3}})", "no value given for required property status"},
      {R"({"status":"OK"})", "no value given for required property version"},
      {R"({"status":"OK","version":{"major":1,"minor":2}})", "no value given for required property revision"},
      {R"({"status":"OK","version":null})", "no value given for required property major"},
      {R"({"Status":"OK","version":{"major":1,"minor":2,"revision":3}})",
       "no value given for required property status"},
      {"[]", "json: cannot unmarshal array into value of type Health200Response"},
      {R"({"status":"OK",)", "unexpected end of JSON input"},
  };
  for (const auto& c : cases) {
    Health200Response h;
    // A marker value, to show below that a failed call did not write to the record.
    h.Status = "before";
    EXPECT_EQ(h.UnmarshalJSON(c.in).Error(), c.error) << c.in;
    EXPECT_EQ(h.Status, "before") << "a failed decoding leaves the record as it was";
  }
  RefreshToken200Response t;
  // The token is there, so the check moves on to the next required member.
  EXPECT_EQ(t.UnmarshalJSON(R"({"token":"t"})").Error(), "no value given for required property expires");
  RequestTokenRequest r;
  EXPECT_EQ(r.UnmarshalJSON(R"({"scope":"x"})").Error(), "no value given for required property identity");
}

TEST(RequiredMemberDecoding, NullPassesThePresenceCheckAndLeavesZeroValues) {
  Sample s;
  // Starting from 9 shows that null resets the member to 0 and does not merely skip it.
  s.Id = 9;
  // The child is a real object because null there would run its own required-member check and fail
  // on name.
  ASSERT_FALSE(s.UnmarshalJSON(R"({"id":null,"tags":null,"meta":null,"child":{"name":"n"},"certificate_id":null})"));
  EXPECT_EQ(s.Id, 0);
  EXPECT_FALSE(s.Tags.has_value());
  EXPECT_FALSE(s.Meta.has_value());
  EXPECT_FALSE(s.CertificateId.Int64 || s.CertificateId.String);
  const auto [meta, ok] = s.GetMetaOk();
  // The flag tells that the record exists, not that the member has a value: here it is true beside
  // an empty optional.
  EXPECT_TRUE(ok);
  EXPECT_FALSE(meta.has_value());
  // An empty wrapper cannot be written, so neither can the record.
  EXPECT_EQ(
      s.MarshalJSON().second.Error(),
      "json: error calling MarshalJSON for type GetProxyHosts200ResponseInnerCertificateId: unexpected end of JSON input");
  // One alternative is enough to make the wrapper, and with it the record, writable. Tags and meta
  // come out as null because they hold no value, which differs from an empty list or object.
  s.CertificateId.Int64 = 3;
  EXPECT_EQ(Json(s), R"({"certificate_id":3,"child":{"name":"n"},"id":0,"meta":null,"tags":null})");

  Health200Response h;
  // For a string the zero value left by null is the empty text.
  ASSERT_FALSE(h.UnmarshalJSON(R"({"status":null,"version":{"major":2,"minor":12,"revision":3}})"));
  EXPECT_EQ(h.GetStatus(), "");
  EXPECT_EQ(h.GetVersion().GetMinor(), 12);
}

TEST(RecordEncoding, WritesTheMemberMapSortedWithExtrasOnTop) {
  Sample s;
  s.Id = 1;
  // An empty list that is present is written as [], unlike the missing one in the test before,
  // which gave null.
  s.Tags = std::vector<std::string>{};
  s.Meta = Object{};
  // Extras are sorted in with the declared members at their own level: "Zed" comes before "name"
  // because uppercase letters have lower byte values.
  s.Child = TestLeaf{.Name = "a<b&c>", .Note = std::nullopt, .AdditionalProperties = {{"z", 1}, {"Zed", true}}};
  s.CertificateId.String = "7";
  // Optional members set to false, empty text or an empty list are still written; those never set,
  // such as opt and extra, are left out.
  s.SetFlag(false);
  s.SetLabel("");
  s.SetItems(std::vector<TestLeaf>{});
  EXPECT_EQ(Json(s), R"({"certificate_id":"7","child":{"Zed":true,"name":"a\u003cb\u0026c\u003e","z":1},)"
                     R"("flag":false,"id":1,"items":[],"label":"","meta":{},"tags":[]})");

  // An extra entry named like a member replaces it, set or not.
  s.AdditionalProperties = {{"flag", "extra"}, {"opt", Value()}, {"0", 0.5}};
  // The extra wins over the value set through SetFlag, and the null Value makes opt appear
  // although the member is unset. "0" sorts first, as digits come before letters.
  EXPECT_EQ(Json(s), R"({"0":0.5,"certificate_id":"7","child":{"Zed":true,"name":"a\u003cb\u0026c\u003e","z":1},)"
                     R"("flag":"extra","id":1,"items":[],"label":"","meta":{},"opt":null,"tags":[]})");

  RequestTokenRequest token{.Identity = "admin@example.com", .Scope = std::nullopt, .Secret = "p\"w"};
  EXPECT_EQ(Json(token), R"({"identity":"admin@example.com","secret":"p\"w"})");
  // The optional scope appears only once it is set, and takes its sorted place between the other
  // two.
  token.SetScope("user");
  EXPECT_EQ(Json(token), R"({"identity":"admin@example.com","scope":"user","secret":"p\"w"})");

  CreateCertificate400Response empty;
  EXPECT_EQ(Json(empty), "{}");
}

TEST(RecordDecoding, KeepsUnknownMembersAtTheirOwnLevel) {
  Health200Response h;
  ASSERT_FALSE(h.UnmarshalJSON(R"({"status":"OK","version":{"major":1,"minor":0,"revision":0,"build":"x"},)"
                               R"("big":9007199254740993,"n":7,"o":{"k":[1,null]},"status2":null})"));
  // The four are big, n, o and status2. The build member belongs to the nested version and is kept
  // there, so each level writes back its own extras.
  EXPECT_EQ(h.AdditionalProperties.size(), 4U);
  // Extras hold numbers as doubles, so 2^53+1 loses its last digit here and in the text written
  // below, whereas int64 members keep theirs.
  EXPECT_EQ(*h.AdditionalProperties.at("big").AsNumber(), 9007199254740992.0);
  EXPECT_EQ(h.Version.AdditionalProperties.at("build"), Value("x"));
  EXPECT_EQ(Json(h), R"({"big":9007199254740992,"n":7,"o":{"k":[1,null]},"status":"OK","status2":null,)"
                     R"("version":{"build":"x","major":1,"minor":0,"revision":0}})");

  // Members match their field ignoring case, and stay extras unless the
  // name is exact; a repeated member keeps its later value.
  LenientSample l;
  // COUNT sets the member to 3 and the exact count then replaces it with 4; likewise the second
  // ratio replaces the first.
  ASSERT_FALSE(l.UnmarshalJSON(R"({"Name":"x","COUNT":3,"count":4,"ratio":1,"ratio":2})"));
  EXPECT_EQ(l.GetName(), "x");
  EXPECT_EQ(l.GetCount(), 4);
  EXPECT_EQ(l.GetRatio(), 2.0F);
  // Name was matched to the field and kept as an extra too, so one input member is written twice,
  // once under each spelling.
  EXPECT_EQ(Json(l), R"({"COUNT":3,"Name":"x","count":4,"name":"x","ratio":2})");
  // Simple case folding: KELVIN SIGN is k, LONG S is s.
  EXPECT_TRUE(model::EqualFold("\xE2\x84\xAAind", "kind"));
  // The literal is split because E and C are hex digits and would otherwise be read as part of the
  // \xBF escape.
  EXPECT_TRUE(
      model::EqualFold("\xC5\xBF"
                       "ECRET",
                       "secret"));
  // Folding covers case only: an accented letter does not equal its base letter, and a longer name
  // does not match by its prefix.
  EXPECT_FALSE(model::EqualFold("nam\xC3\xA9", "name"));
  EXPECT_FALSE(model::EqualFold("names", "name"));
}

TEST(RecordDecoding, ChecksIntegerAndFloatForms) {
  struct Case {
    const char* major;
    const char* error;  // empty: decodes
  };
  // An integer member takes only digits with an optional minus sign: 5.0 and 5e0 are refused
  // although their value is whole. The largest int64 decodes and the number one above it does not.
  const Case cases[] = {
      {"5", ""},
      {"-0", ""},
      {"9223372036854775807", ""},
      {"5.0", "json: cannot unmarshal number 5.0 into field Health200ResponseVersion.major of type int64"},
      {"5e0", "json: cannot unmarshal number 5e0 into field Health200ResponseVersion.major of type int64"},
      {"9223372036854775808",
       "json: cannot unmarshal number 9223372036854775808 into field Health200ResponseVersion.major of type int64"},
      {"\"5\"", "json: cannot unmarshal string into field Health200ResponseVersion.major of type int64"},
      {"true", "json: cannot unmarshal bool into field Health200ResponseVersion.major of type int64"},
      {"{}", "json: cannot unmarshal object into field Health200ResponseVersion.major of type int64"},
  };
  for (const auto& c : cases) {
    Health200ResponseVersion v;
    const std::string in = std::string(R"({"major":)") + c.major + R"(,"minor":1,"revision":2})";
    EXPECT_EQ(v.UnmarshalJSON(in).Error(), c.error) << in;
  }
  // Inside a nested record the path of members is named.
  Health200Response h;
  EXPECT_EQ(h.UnmarshalJSON(R"({"status":"OK","version":{"major":1.5,"minor":1,"revision":2}})").Error(),
            "json: cannot unmarshal number 1.5 into field Health200Response.version.major of type int64");
  EXPECT_EQ(h.UnmarshalJSON(R"({"status":"OK","version":5})").Error(),
            "json: cannot unmarshal number 5 into field Health200Response.version of type Health200ResponseVersion");
  // A nested failure ends the decoding at once, ahead of an earlier type error.
  EXPECT_EQ(h.UnmarshalJSON(R"({"status":5,"version":{}})").Error(), "no value given for required property major");
  // With a sound version the earlier type error comes out: it is held while the remaining members
  // are decoded and reported at the end.
  EXPECT_EQ(h.UnmarshalJSON(R"({"status":5,"version":{"major":1,"minor":1,"revision":2}})").Error(),
            "json: cannot unmarshal number 5 into field Health200Response.status of type string");

  LenientSample l;
  // Rounding to float is accepted, and so is underflow to zero. Only a number beyond the float
  // range, such as 3.5e38 against a maximum of about 3.4e38, is an error.
  ASSERT_FALSE(l.UnmarshalJSON(R"({"ratio":16777217})"));
  EXPECT_EQ(l.GetRatio(), 16777216.0F);
  ASSERT_FALSE(l.UnmarshalJSON(R"({"ratio":1e-50})"));
  EXPECT_EQ(l.GetRatio(), 0.0F);
  EXPECT_EQ(l.UnmarshalJSON(R"({"ratio":3.5e38})").Error(),
            "json: cannot unmarshal number 3.5e38 into field LenientSample.ratio of type float32");
}

TEST(RecordDecoding, FormsForNullOtherValuesAndUnknownMembers) {
  LenientSample l;
  l.SetName("before");
  // Null succeeds and still clears the name set before, since this form replaces the whole record.
  // The failed call below leaves the name alone.
  ASSERT_FALSE(l.UnmarshalJSON("null"));
  EXPECT_FALSE(l.HasName());
  EXPECT_TRUE(l.AdditionalProperties.empty());
  l.SetName("before");
  EXPECT_EQ(l.UnmarshalJSON("[1]").Error(), "json: cannot unmarshal array into value of type LenientSample");
  EXPECT_EQ(l.GetName(), "before");

  StrictSample s;
  // The known members in this text are valid, but the unknown one rejects the whole input, so the
  // secret is not stored either.
  EXPECT_EQ(s.UnmarshalJSON(R"({"type":"password","secret":"s","other":1})").Error(), R"(json: unknown field "other")");
  EXPECT_EQ(s.GetSecret(), "");
  ASSERT_FALSE(s.UnmarshalJSON(R"({"type":"other","secret":"s"})"));  // patterns are not checked here
  EXPECT_EQ(s.GetType(), "other");
  EXPECT_FALSE(s.HasCurrent());
  // The type left in the record by the previous call does not satisfy the check; only the text
  // being decoded counts.
  EXPECT_EQ(s.UnmarshalJSON(R"({"secret":"s"})").Error(), "no value given for required property type");

  // Plain decoding fills the record in place and drops unknown members.
  PlainSample p;
  // Every call decodes into the same p, so members not named in the text carry over from one step
  // to the next.
  auto plain = [&p](std::string_view text) { return model::DecodeJSON(p, text); };
  p.SetDead(9);
  ASSERT_FALSE(plain(R"({"proxy":1,"other":2})"));
  EXPECT_EQ(p.GetProxy(), 1);
  EXPECT_EQ(p.GetDead(), 9);
  // Unlike the lenient form above, null changes nothing here.
  ASSERT_FALSE(plain("null"));
  EXPECT_EQ(p.GetProxy(), 1);
  // Starts again with both members unset, so that the checks below show what the failing call
  // itself did.
  p = PlainSample{};
  // The type error does not stop the decoding: proxy comes after the bad member and is filled all
  // the same.
  EXPECT_EQ(plain(R"({"dead":"x","proxy":2})").Error(),
            "json: cannot unmarshal string into field PlainSample.dead of type int64");
  EXPECT_EQ(p.GetProxy(), 2) << "what was filled before the failure stays";
  // The member that failed ends up set, with the value 0, so HasDead alone does not prove that a
  // number was read.
  EXPECT_TRUE(p.HasDead());
  EXPECT_EQ(p.GetDead(), 0);
}

TEST(RecordAccessors, AnswerForUnsetMembersAndAbsentRecords) {
  Sample s;
  // The free accessor functions take a pointer and answer for null with defaults instead of
  // reading through it.
  const Sample* none = nullptr;

  EXPECT_EQ(GetId(none), 0);
  // The cast gives the pair the exact pointer type to compare; a plain nullptr would make a pair
  // of another type.
  EXPECT_EQ(GetIdOk(none), std::make_pair(static_cast<const std::int64_t*>(nullptr), false));
  EXPECT_FALSE(GetTags(none).has_value());
  // An absent record yields an empty object with false, whereas a null member of an existing
  // record yields an empty optional with true.
  EXPECT_EQ(GetMetaOk(none), std::make_pair(std::optional<Object>(Object{}), false));
  EXPECT_EQ(GetChild(none).GetName(), "");
  EXPECT_FALSE(HasFlag(none));
  EXPECT_EQ(GetLabel(none), "");
  EXPECT_EQ(GetExtraOk(none), std::make_pair(std::optional<Object>(Object{}), false));

  // Optional members: unset, then set to zero values.
  EXPECT_FALSE(s.HasLabel());
  EXPECT_EQ(s.GetLabelOk().first, nullptr);
  EXPECT_EQ(s.GetExtraOk(), std::make_pair(std::optional<Object>(Object{}), false));
  // The plain getter returns an empty optional for the same unset member for which the Ok-getter
  // returns an empty object.
  EXPECT_FALSE(s.GetExtra().has_value());
  EXPECT_FALSE(s.GetItemsOk().second);
  s.SetLabel("");
  s.SetExtra(Object{});
  s.SetItems(std::vector<TestLeaf>{});
  EXPECT_TRUE(s.HasLabel() && s.HasExtra() && s.HasItems());
  EXPECT_EQ(*s.GetLabelOk().first, "");
  // Passing no value unsets the member again, while the empty list above counted as set.
  s.SetItems(std::nullopt);
  EXPECT_FALSE(s.HasItems());

  // A nested record: the getter copies, the Ok-getter reaches the member.
  s.SetOpt(TestLeaf{.Name = "x", .Note = std::nullopt, .AdditionalProperties = {}});
  TestLeaf copy = s.GetOpt();
  copy.Name = "changed";
  EXPECT_EQ(s.GetOpt().GetName(), "x");
  // This writes to the member inside the record, so the getter on the next line sees the new name.
  s.GetOptOk().first->Name = "through Ok";
  EXPECT_EQ(GetOpt(&s).GetName(), "through Ok");
  // Comparing addresses proves that the pointer leads to the member itself and not to a copy.
  EXPECT_EQ(s.GetChildOk().first, &s.Child);
}

// The Ok-getters point into the record: a temporary does not offer them, so
// a pointer into it cannot outlive the full expression.
template <class R>
concept OkOffered = requires(R&& r) { std::forward<R>(r).GetOptOk(); };
// The forward in the concept keeps the kind of R: Sample& tests a named record and plain Sample a
// temporary.
static_assert(OkOffered<Sample&> && OkOffered<const Sample&>);
static_assert(!OkOffered<Sample> && !OkOffered<const Sample>);

TEST(ErrorModel, DecodesPlainlyAndDropsOtherMembers) {
  CreateCertificate400Response e;
  // Only the outer level is decoded plainly. The nested error object runs its own decoding, so its
  // x survives and is written again, while other is lost.
  ASSERT_FALSE(model::DecodeJSON(e, R"({"error":{"code":400,"message":"bad","x":1},"other":true})"));
  ASSERT_TRUE(e.HasError());
  EXPECT_EQ(e.GetError().GetCode(), 400);
  EXPECT_EQ(e.GetError().GetMessage(), "bad");
  EXPECT_EQ(Json(e), R"({"error":{"code":400,"message":"bad","x":1}})");

  CreateCertificate400Response unset;
  // Null leaves the optional error unset and skips the nested required check, which the object
  // without a code below does run into.
  ASSERT_FALSE(model::DecodeJSON(unset, R"({"error":null})"));
  EXPECT_FALSE(unset.HasError());
  EXPECT_EQ(unset.GetError().GetMessage(), "");
  EXPECT_EQ(model::DecodeJSON(unset, R"({"error":{"message":"m"}})").Error(),
            "no value given for required property code");
}

}  // namespace
