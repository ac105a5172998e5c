// Setting records: both replies with every shape of their value wrapper,
// and the update body.
#include <gtest/gtest.h>

#include "quorvane/model_get_setting_200_response.h"
#include "quorvane/model_get_settings_200_response_inner.h"
#include "quorvane/model_update_setting_request.h"
#include "tests/quorvane/models_cases.h"

namespace {

using namespace quorvane;
using namespace models;

// Checks how a setting's value, which may be text, a number, a list or an object, passes through
// its wrapper and back to JSON. One templated table serves the single reply and the list element,
// with the wrapper and record names taken from the types so that the expected errors fit each.
// WithValue swaps the value inside kSetting, and the expected text comes from the same swap in
// kSettingOut, whose keys are sorted. A further test looks at which wrapper member was filled, and
// the last one covers the update body, whose value is a plain string.
const std::string kSetting =
    R"({"id":"default-site","name":"Default Site","description":"Shown for requests to an unknown host",)"
    R"("value":"congratulations","meta":{}})";
const std::string kSettingOut =
    R"({"description":"Shown for requests to an unknown host","id":"default-site","meta":{},"name":"Default Site",)"
    R"("value":"congratulations"})";

std::string WithValue(const std::string& value) { return Patch(kSetting, {{"value", value}}); }

// The two replies differ only in their value's wrapper type.
template <class Setting, class Wrapper>
void SettingTable() {
  const std::string wrapper(Wrapper::kTypeName);
  // Builds a row whose value must come back unchanged. It suits values already in written form;
  // those that change on the way, such as 16777217, need their own row.
  const auto same = [](const std::string& value) {
    return models::Case{WithValue(value), Patch(kSettingOut, {{"value", value}})};
  };
  models::Run<Setting>(
      kSetting,
      {
          {kSetting, kSettingOut},
          same("404"),
          same("5.5"),
          {WithValue("16777217"), Patch(kSettingOut, {{"value", "16777216"}})},
          same("[]"),
          same(R"([1,"a",null])"),
          same(R"({"a":1})"),
          {WithValue("null"), EmptyWrapper(wrapper)},
          {WithValue("true"), AnyOfFailed(wrapper)},
          {WithValue("{}"), AnyOfFailed(wrapper)},
          {WithValue("1e39"), AnyOfFailed(wrapper)},
          {Patch(kSetting, {{"meta", R"({"redirect":"https://example.com","html":"<p>hi</p>"})"}}),
           Patch(kSettingOut,
                 {{"meta", R"({"html":"\u003cp\u003ehi\u003c/p\u003e","redirect":"https://example.com"})"}})},
          {Patch(kSetting, {}, {"meta"}), Missing("meta")},
          {Patch(kSetting, {}, {"description", "meta"}), Missing("description")},
          {Patch(kSetting, {{"id", "5"}}),
           "json: cannot unmarshal number 5 into field " + std::string(Setting::kTypeName) + ".id of type string"},
          {Patch(kSetting, {{"meta", "[]"}}), "json: cannot unmarshal array into field " +
                                                  std::string(Setting::kTypeName) + ".meta of type map[string]any"},
      });
}

TEST(SettingModels, RepliesDecodeEveryValueShape) {
  SettingTable<GetSetting200Response, GetSetting200ResponseValue>();
  SettingTable<GetSettings200ResponseInner, GetSettings200ResponseInnerValue>();
  // A failure in one element fails the whole list: the first record in the first row is complete,
  // yet the result is the second one's missing description.
  models::Run<std::vector<GetSettings200ResponseInner>>(
      "[]", {{"[" + kSetting + "," + Patch(kSetting, {}, {"description"}) + "]", Missing("description")},
             {'[' + WithValue("false") + ']', AnyOfFailed("GetSettings200ResponseInnerValue")}});
}

TEST(SettingModels, NumbersLandInTheFloatMember) {
  GetSettings200ResponseInner setting;
  // UnmarshalJSON returns an error that tests true on failure, so ASSERT_FALSE means the decode
  // worked. It stops the test before the value of a failed record is read.
  ASSERT_FALSE(setting.UnmarshalJSON(WithValue("404")));
  EXPECT_EQ(setting.GetValue().Float32, 404.0F);
  // 404 would fit an integer, yet Int64 stays empty because the float member takes the number.
  // Code reading a numeric setting must therefore look at Float32.
  EXPECT_FALSE(setting.GetValue().Int64.has_value());
  ASSERT_FALSE(setting.UnmarshalJSON(WithValue(R"({"a":1})")));
  EXPECT_EQ(setting.GetValue().MapmapOfStringAny, (Object{{"a", 1}}));
  EXPECT_FALSE(setting.GetValue().ArrayOfAny.has_value());
}

TEST(SettingModels, UpdateBodyIsWrittenAsBuilt) {
  auto value = NewUpdateSettingRequest();
  // An empty string that was set is still written, as "value":"", unlike a value never set.
  value->SetValue("");
  auto emptyMeta = NewUpdateSettingRequest();
  emptyMeta->SetMeta(UpdateSettingRequestMeta{});
  auto both = NewUpdateSettingRequest();
  both->SetValue("redirect");
  UpdateSettingRequestMeta meta;
  // Both strings are empty but set, so the nested object is written with both keys. The emptyMeta
  // case, with neither set, gives {} instead.
  meta.SetRedirect("");
  meta.SetHtml("");
  both->SetMeta(meta);
  auto replaced = NewUpdateSettingRequest();
  replaced->SetValue("x");
  // An additional property with the name of a regular member wins on writing: the value "x" set
  // above is replaced by [1,"b"], and the key appears once.
  replaced->AdditionalProperties = {{"value", Array{1, "b"}}};

  const std::pair<std::string, std::string> cases[] = {
      {models::Written(*NewUpdateSettingRequest()), "{}"},
      {models::Written(*value), R"({"value":""})"},
      {models::Written(*emptyMeta), R"({"meta":{}})"},
      {models::Written(*both), R"({"meta":{"html":"","redirect":""},"value":"redirect"})"},
      {models::Written(*replaced), R"({"value":[1,"b"]})"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  // Unknown keys inside meta survive the round trip, and a null meta is treated as absent. The
  // number 404, which the replies accept as a value, is an error here because this member is a
  // string.
  models::Run<UpdateSettingRequest>(
      "{}", {
                {R"({"value":"v","meta":{"redirect":"r","x":1}})", R"({"meta":{"redirect":"r","x":1},"value":"v"})"},
                {R"({"meta":null})", "{}"},
                {R"({"value":404})",
                 "json: cannot unmarshal number 404 into field UpdateSettingRequest.value of type string"},
            });
}

}  // namespace
