// The settings state models: the default site out of the server's settings,
// and the update body out of a plan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/provider/models/settings.h"

namespace {

using namespace internal::provider::models;
using fw::types::String;

// Follows the default site through its models in both directions: server settings are written into
// the state, and a plan together with the server's current values becomes an update body. Setting
// builds the server's side by decoding JSON, while Site and Record convert between the record and
// the framework object. Most tests are tables whose rows carry the input and the exact result,
// with bodies compared as serialized text. Each row starts from fresh diagnostics, so a complaint
// belongs to the row named in the failure message.
const fw::Context ctx;

// The id is quoted here, but value and meta are raw JSON, so a text value must bring its own
// quotes: R"("404")" gives the text 404 and a bare 404 gives the number.
quorvane::GetSettings200ResponseInner Setting(const std::string& id, const std::string& value,
                                              const std::string& meta = "{}") {
  quorvane::GetSettings200ResponseInner setting;
  const auto err = setting.UnmarshalJSON(R"({"id": ")" + id + R"(", "name": "n", "description": "d", "value": )" +
                                         value + R"(, "meta": )" + meta + "}");
  EXPECT_FALSE(err) << err.Error();
  return setting;
}

// Goes through the framework's own conversion, so the object has the attribute types of GetType
// and can be compared directly with what Settings::Write stores. Null and unknown members are
// allowed.
fw::types::Object Site(String page, String redirect, String html) {
  SettingDefaultSite site{std::move(page), std::move(redirect), std::move(html)};
  auto [object, diags] = fw::types::ObjectValueFrom(ctx, SettingDefaultSite::GetType(), site);
  EXPECT_TRUE(diags.empty());
  return object;
}

// The record of a known default_site object.
SettingDefaultSite Record(const fw::types::Object& object) {
  // The object must be known: a null or unknown one adds an error, which fails the check below.
  auto [site, diags] = SettingDefaultSiteAs(ctx, object);
  EXPECT_TRUE(diags.empty());
  return site;
}

TEST(SettingDefaultSiteWrite, AttributesByValueAndMetaShape) {
  const auto text = [](const char* s) { return String::Value(s); };
  // The value and meta are the server's JSON; page, redirect and html are the state expected from
  // them.
  struct Case {
    std::string value, meta;
    String page, redirect, html;
    // The update body that the written state gives back, with nothing of
    // the server's to fill in.
    std::string body;
  };
  // Texts, numbers and booleans become text, so a redirect of 5 is held as "5" and sent back as
  // "5", no longer a number. A value that is null, an array or an object gives a null page, and
  // the body then leaves "value" out but still has a "meta". The bodies show < and > in their
  // escaped form.
  for (
      const Case& k : {
          Case{R"("congratulations")", "{}", text("congratulations"), String::Null(), String::Null(),
               R"({"meta":{},"value":"congratulations"})"},
          Case{
              R"("redirect")", R"({"redirect": "https://example.com", "html": "<p>hi</p>"})", text("redirect"),
              text("https://example.com"), text("<p>hi</p>"),
              R"({"meta":{"html":"\u003cp\u003ehi\u003c/p\u003e","redirect":"https://example.com"},"value":"redirect"})"},
          // A member holding JSON null is no text: neither the state nor the
          // next update may carry a placeholder for it; the update leaves it
          // out.
          Case{R"("html")", R"({"redirect": "https://example.com", "html": null})", text("html"),
               text("https://example.com"), String::Null(),
               R"({"meta":{"redirect":"https://example.com"},"value":"html"})"},
          Case{R"("404")", R"({"redirect": 5, "html": true})", text("404"), text("5"), text("true"),
               R"({"meta":{"html":"true","redirect":"5"},"value":"404"})"},
          // A page answered as a number keeps its text.
          Case{"404", "{}", text("404"), String::Null(), String::Null(), R"({"meta":{},"value":"404"})"},
          Case{"444", "{}", text("444"), String::Null(), String::Null(), R"({"meta":{},"value":"444"})"},
          Case{"null", "{}", String::Null(), String::Null(), String::Null(), R"({"meta":{}})"},
          Case{R"(["404"])", "{}", String::Null(), String::Null(), String::Null(), R"({"meta":{}})"},
          Case{R"({"page": "404"})", "{}", String::Null(), String::Null(), String::Null(), R"({"meta":{}})"},
      }) {
    const std::string what = k.value + " " + k.meta;
    SettingDefaultSite site;
    fw::diag::Diagnostics diags;
    const auto setting = Setting("default-site", k.value, k.meta);
    // The setting is passed by pointer, because a null pointer stands for a server without this
    // setting, as tested after the loop.
    site.Write(ctx, &setting, diags);
    EXPECT_EQ(site.Page, k.page) << what;
    EXPECT_EQ(site.Redirect, k.redirect) << what;
    EXPECT_EQ(site.Html, k.html) << what;
    // An empty record as the current state offers nothing to fill gaps with, so the body shows
    // just what Write stored. The diagnostics of both calls land in the same list, which the last
    // check of the row covers.
    EXPECT_EQ(site.ToRequest(ctx, SettingDefaultSite{}, diags).MarshalJSON().first, k.body) << what;
    EXPECT_TRUE(diags.empty()) << what;
  }

  // All three members start with a text, so finding them null afterwards shows that Write cleared
  // them and did not merely leave them alone.
  SettingDefaultSite none{String::Value("a"), String::Value("b"), String::Value("c")};
  fw::diag::Diagnostics diags;
  none.Write(ctx, nullptr, diags);
  EXPECT_TRUE(none.Page.IsNull() && none.Redirect.IsNull() && none.Html.IsNull());
}

// A member that the plan leaves open carries the server's current value, so
// that leaving it out of the configuration keeps what the server holds; a
// configured "" clears it.
TEST(SettingDefaultSiteBody, MembersLeftOpenCarryTheServersValue) {
  // Unknown is what a plan holds for a member whose value is not settled yet.
  const String open = String::Unknown();
  const SettingDefaultSite server{String::Value("html"), String::Value("https://example.com/"), String::Value("<b>")};
  // The default record has null members, so it offers no value for an open one.
  const SettingDefaultSite none{};
  struct Case {
    const char* what;
    SettingDefaultSite plan, current;
    // Whether the plan alone settles every member, so that no server value is needed.
    bool complete;
    std::string body;
  };
  // In the first row html and redirect are both open, so both come from the server and the plan is
  // not complete. In the third, "" is a value of its own: it is sent as "" and not replaced by the
  // server's text, and the plan is complete. In the last, the server has no redirect either, so
  // the key is left out of the meta while the configured html is sent.
  for (const Case& k : {
           Case{"html without html",
                {String::Value("html"), open, open},
                server,
                false,
                R"({"meta":{"html":"\u003cb\u003e","redirect":"https://example.com/"},"value":"html"})"},
           Case{"a null member too",
                {String::Value("redirect"), String::Null(), open},
                server,
                false,
                R"({"meta":{"html":"\u003cb\u003e","redirect":"https://example.com/"},"value":"redirect"})"},
           Case{"configured empty texts clear",
                {String::Value("404"), String::Value(""), String::Value("")},
                server,
                true,
                R"({"meta":{"html":"","redirect":""},"value":"404"})"},
           Case{"the server holds none",
                {String::Value("444"), open, String::Value("<i>")},
                none,
                false,
                R"({"meta":{"html":"\u003ci\u003e"},"value":"444"})"},
       }) {
    fw::diag::Diagnostics diags;
    EXPECT_EQ(k.plan.Complete(), k.complete) << k.what;
    EXPECT_EQ(k.plan.ToRequest(ctx, k.current, diags).MarshalJSON().first, k.body) << k.what;
    EXPECT_TRUE(diags.empty()) << k.what;
  }
}

TEST(SettingDefaultSiteAs, KnownObjectsOnly) {
  // A known object may still have null and unknown members; the conversion must keep the two
  // apart, since an unknown member is not the same as an absent one.
  const auto site = Record(Site(String::Value("html"), String::Null(), String::Unknown()));
  EXPECT_EQ(site.Page, String::Value("html"));
  EXPECT_TRUE(site.Redirect.IsNull());
  EXPECT_TRUE(site.Html.IsUnknown());

  // A null or unknown object as a whole has no members to read. Each gives exactly one error and a
  // record whose members are all null.
  for (const auto& object : {fw::types::Object::Null(SettingDefaultSite::GetType()),
                             fw::types::Object::Unknown(SettingDefaultSite::GetType())}) {
    auto [none, diags] = SettingDefaultSiteAs(ctx, object);
    EXPECT_EQ(diags.ErrorsCount(), 1U);
    EXPECT_TRUE(none.Page.IsNull() && none.Redirect.IsNull() && none.Html.IsNull());
  }
}

TEST(SettingsWrite, PicksTheDefaultSite) {
  Settings settings;
  fw::diag::Diagnostics diags;
  // The neighbours have a number and an object as value. They must be passed over without a
  // diagnostic, whatever their shape.
  settings.Write(ctx,
                 {Setting("log-retention", "30"),
                  Setting("default-site", R"("404")", R"({"redirect": "", "html": ""})"),
                  Setting("banner", R"({"text": "hi"})")},
                 diags);
  EXPECT_TRUE(diags.empty());
  // Empty texts from the server stay "" in the state and do not turn into null.
  EXPECT_EQ(settings.DefaultSite, Site(String::Value("404"), String::Value(""), String::Value("")));

  // The last of several counts; the id's case matters.
  settings.Write(ctx,
                 {Setting("default-site", R"("444")"), Setting("default-site", R"("html")", R"({"html": "<b>x</b>"})"),
                  Setting("Default-Site", R"("redirect")")},
                 diags);
  EXPECT_TRUE(diags.empty());
  // The same Settings object is written twice, so this also shows that the second list replaces
  // the 404 page of the first. "Default-Site" comes last in that list but differs in case, so the
  // html entry before it is the last match; its meta has no redirect, which gives null.
  EXPECT_EQ(settings.DefaultSite, Site(String::Value("html"), String::Null(), String::Value("<b>x</b>")));
}

// An update keeps the members left open only from a list that shows them.
TEST(DefaultSiteLacks, ListsThatDoNotShowTheMembers) {
  // The expected answers are phrases that say what the list fails to show; an empty answer means
  // that it shows enough.
  const std::string none = R"(no "default-site" setting)", nullMeta = R"(a "default-site" setting with a null meta)";
  struct Case {
    std::string what;
    std::vector<quorvane::GetSettings200ResponseInner> settings;
    std::string lacks;
  };
  // In the row with two matching entries the first has a usable meta, yet the answer follows the
  // second, whose meta is null; this is the same last-match rule that Write follows. The final row
  // has a null value and still lacks nothing, because its meta is an object.
  for (const Case& k : {
           Case{"an empty list", {}, none},
           Case{"other settings", {Setting("log-retention", "30"), Setting("Default-Site", R"("404")")}, none},
           Case{"a null meta", {Setting("default-site", R"("html")", "null")}, nullMeta},
           Case{"the last one counts",
                {Setting("default-site", R"("html")", R"({"html": "<b>"})"), Setting("default-site", "null", "null")},
                nullMeta},
           // The server holds none of a member that its meta lacks.
           Case{"an empty meta", {Setting("default-site", R"("html")")}, ""},
           Case{"a null member", {Setting("default-site", "null", R"({"html": null})")}, ""},
       }) {
    EXPECT_EQ(DefaultSiteLacks(k.settings), k.lacks) << k.what;
  }
}

TEST(SettingsWrite, WithoutTheDefaultSiteNothingUnknownRemains) {
  // One member is null on purpose, to show that a known object comes through unchanged, nulls
  // included.
  const auto known = Site(String::Value("redirect"), String::Value("https://example.com"), String::Null());
  struct Case {
    std::string what;
    // The object in the state before Write, and the one expected after it.
    fw::types::Object held, want;
  };
  // Terraform accepts no unknown value in the state after an apply, so whatever the server did not
  // answer has to become null. An unknown object becomes a null object; an object with unknown
  // members keeps its known page "404" and has only the unknown members set to null.
  for (const Case& k : {
           Case{"known", known, known},
           Case{"null", fw::types::Object::Null(SettingDefaultSite::GetType()),
                fw::types::Object::Null(SettingDefaultSite::GetType())},
           // A create that configured no default site plans it unknown.
           Case{"unknown", fw::types::Object::Unknown(SettingDefaultSite::GetType()),
                fw::types::Object::Null(SettingDefaultSite::GetType())},
           Case{"unknown members", Site(String::Value("404"), String::Unknown(), String::Unknown()),
                Site(String::Value("404"), String::Null(), String::Null())},
       }) {
    Settings settings;
    settings.DefaultSite = k.held;
    fw::diag::Diagnostics diags;
    // Neither entry matches, the second because of its case, so Write has to work from the object
    // already held.
    settings.Write(ctx, {Setting("log-retention", "30"), Setting("Default-Site", R"("404")")}, diags);
    EXPECT_TRUE(diags.empty()) << k.what;
    EXPECT_EQ(settings.DefaultSite, k.want) << k.what;
  }
}

}  // namespace
