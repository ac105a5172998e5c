// quorvane_settings, the resource and the data source, under the real
// terraform against the test server's default site.
#include <algorithm>
#include <vector>

#include "tests/provider/server_fixture.h"

namespace acceptance {
namespace {

const std::string kSetting = "/api/settings/default-site";
const std::string kAddress = "quorvane_settings.s";

class SettingsAcceptance : public ServerAcceptance {
 protected:
  // The resource with the given lines inside its default_site, or without
  // default_site when there are none, then `more`.
  void Settings(const std::string& site, const std::string& more = "") const {
    const std::string block = site.empty() ? "" : "  default_site = {\n" + site + "  }\n";
    Config("resource \"quorvane_settings\" \"s\" {\n" + block + "}\n" + more);
  }
  json Site() const { return StateOf(kAddress)["default_site"]; }
  // The server's default site; with `members`, first set as they are.
  json Server(const json& members = nullptr) {
    if (!members.is_null()) Call("PUT", "/__test/settings/default-site", members);
    return Call("GET", kSetting);
  }
  std::string StateFile() const {
    const auto r = Tf({"state", "pull"});
    return r.out;
  }
};

json SiteOf(const std::string& page, const std::string& redirect, const std::string& html) {
  return {{"page", page}, {"redirect", redirect}, {"html", html}};
}

// Each page in turn; what the configuration leaves out of default_site keeps
// the server's value, on update and on create alike.
TEST_F(SettingsAcceptance, AdoptedThenEachPage) {
  // Without default_site nothing is sent: the PUT's planted failure stays
  // for the next apply that sends one.
  Plant("PUT", kSetting, 500);
  Settings("");
  Apply();
  EXPECT_EQ(Site(), SiteOf("congratulations", "", "")) << "the server's default site";
  PlansClean();

  Settings("    page = \"404\"\n");
  const std::string err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
  EXPECT_NE(err.find("Unable to update setting, got error: 500 Internal Server Error"), std::string::npos) << err;
  EXPECT_NE(err.find("default_site = {"), std::string::npos) << "the error is on default_site: " << err;
  EXPECT_EQ(Site(), SiteOf("congratulations", "", "")) << "the prior state stays";

  const std::string html = R"(<p class="x">Tom & Jerry &amp; <b>friends</b> > 1</p>)";
  const std::string url = "https://example.com/landing?from=qv&x=1";
  struct Step {
    std::string lines;
    json site;
    bool recreate = false;  // destroyed first: created again, with no prior state
  };
  for (const Step& s : {
           Step{"    page = \"404\"\n", SiteOf("404", "", "")},
           Step{"    page     = \"redirect\"\n    redirect = \"" + url + "\"\n", SiteOf("redirect", url, "")},
           // What is left out keeps the server's value.
           Step{"    page = \"html\"\n    html = \"<p class=\\\"x\\\">Tom & Jerry &amp; <b>friends</b> > 1</p>\"\n",
                SiteOf("html", url, html)},
           Step{"    page = \"redirect\"\n", SiteOf("redirect", url, html)},
           Step{"    page = \"html\"\n", SiteOf("html", url, html)},
           Step{"    page = \"404\"\n", SiteOf("404", url, html), true},
           // A configured empty text clears it.
           Step{"    page = \"html\"\n    html = \"\"\n", SiteOf("html", url, "")},
       }) {
    if (s.recreate) {
      Tf({"destroy", "-auto-approve"});
      EXPECT_TRUE(StateOf(kAddress).is_null());
    }
    Settings(s.lines);
    Apply();
    EXPECT_EQ(Site(), s.site) << s.lines;
    const json server = Server();
    EXPECT_EQ(server["value"], s.site["page"]) << s.lines;
    EXPECT_EQ(server["meta"], json({{"redirect", s.site["redirect"]}, {"html", s.site["html"]}})) << s.lines;
    PlansClean();
  }

  // Left out of the configuration again: the state keeps what is there.
  Settings("");
  PlansClean();
}

// An update answered with success that the server did not carry out is the
// resource's error, not an inconsistent result; the next apply sends it again.
TEST_F(SettingsAcceptance, UpdateThatTheServerDidNotTake) {
  Settings("    page = \"404\"\n");
  Apply();
  for (const json& reply :
       {json(""),
        json(R"({"id":"default-site","name":"Default Site","description":"","value":"redirect","meta":{}})")}) {
    Plant("PUT", kSetting, 200, reply);
    Settings("    page     = \"redirect\"\n    redirect = \"https://example.com/\"\n");
    const std::string err = Fails({"apply", "-auto-approve"});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find("Unable to update setting, got error: the server did not take the setting: it holds "
                       "page \"404\", not \"redirect\", redirect \"\", not \"https://example.com/\""),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("inconsistent result"), std::string::npos) << err;
    EXPECT_EQ(Site(), SiteOf("404", "", "")) << "the prior state stays";
  }
  Apply();
  EXPECT_EQ(Server()["value"], "redirect");
  PlansClean();

  // Adopting with a planned page: the same error, and nothing recorded.
  Tf({"state", "rm", kAddress});
  Plant("PUT", kSetting, 204, "");
  Settings("    page = \"444\"\n");
  const std::string err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("it holds page \"redirect\", not \"444\""), std::string::npos) << err;
  EXPECT_TRUE(StateOf(kAddress).is_null());
  Apply();
  EXPECT_EQ(Site(), SiteOf("444", "https://example.com/", "")) << "the redirect left out is kept";
}

// A read before the update that shows no default site, or one with a null
// meta, cannot tell what the members left out hold: create and update fail
// before anything is sent, and the server keeps its HTML and redirect.
TEST_F(SettingsAcceptance, ReadThatShowsNoDefaultSiteSendsNothing) {
  const std::string url = "https://example.com/kept", html = "<p>kept</p>";
  const json meta = {{"redirect", url}, {"html", html}};
  Server({{"value", "redirect"}, {"meta", meta}});
  const std::string none = R"(the server's list of settings shows no "default-site" setting)";
  const std::string nullMeta = R"(the server's list of settings shows a "default-site" setting with a null meta)";
  struct Reply {
    std::string body, lacks;
  };
  for (const Reply& r : {
           Reply{"", none},
           Reply{"[]", none},
           Reply{"null", none},
           Reply{R"([{"id":"log-retention-days","name":"Log Retention","description":"","value":30,"meta":{}}])", none},
           Reply{R"([{"id":"default-site","name":"Default Site","description":"","value":"redirect","meta":null}])",
                 nullMeta},
       }) {
    for (const bool update : {false, true}) {
      std::string what = "200 '" + r.body;
      what.append("' on ").append(update ? "update" : "create");
      if (update) {
        std::string site = "    page     = \"redirect\"\n    redirect = \"";
        site.append(url).append("\"\n    html     = \"").append(html).append("\"\n");
        Settings(site);
        Apply();
      } else if (!StateOf(kAddress).is_null()) {
        Tf({"state", "rm", kAddress});
      }
      // The reply goes to the read before the PUT: an update plans without
      // a refresh.
      Plant("GET", "/api/settings", 200, r.body);
      Seen();
      Settings("    page = \"html\"\n");
      const std::string err = Fails({"apply", "-auto-approve", "-refresh=false"});
      EXPECT_NE(err.find("Client Error"), std::string::npos) << what << ": " << err;
      EXPECT_NE(err.find("Unable to update setting, got error: " + r.lacks +
                         ", so what default_site leaves out cannot be kept"),
                std::string::npos)
          << what << ": " << err;
      EXPECT_EQ(Seen("/api/settings"), std::vector<std::string>{"GET /api/settings"}) << what << ": no PUT";
      const json server = Server();
      EXPECT_EQ(server["value"], "redirect") << what;
      EXPECT_EQ(server["meta"], meta) << what;
      EXPECT_EQ(StateOf(kAddress), update ? json({{"default_site", SiteOf("redirect", url, html)}}) : json())
          << what << ": the state holds what the server holds";
    }
  }
}

TEST_F(SettingsAcceptance, PageOutsideTheFiveIsRejectedAtPlan) {
  Settings("    page = \"blank\"\n");
  const auto before = server.ReadStats().requests;
  const std::string err = Fails({"plan"});
  EXPECT_NE(err.find("default_site.page value must be one of:"), std::string::npos) << err;
  EXPECT_NE(err.find("got: \"blank\""), std::string::npos) << err;
  EXPECT_EQ(server.ReadStats().requests, before) << "rejected before the provider is configured";
  EXPECT_EQ(Server()["value"], "congratulations");
}

// What the server holds in shapes the provider does not send: a page as a
// number, a meta member as JSON null, no default site at all.
TEST_F(SettingsAcceptance, ServerShapesBecomeKnownValues) {
  Settings("    page = \"404\"\n");
  Apply();
  Server({{"value", 404}});
  Tf({"apply", "-refresh-only", "-auto-approve"});
  EXPECT_EQ(Site()["page"], "404") << "a number is the page's text";
  PlansClean();

  Settings("    page = \"html\"\n    html = \"<b>x</b>\"\n");
  Apply();
  Server({{"meta", {{"redirect", nullptr}, {"html", "<b>x</b>"}}}});
  Tf({"apply", "-refresh-only", "-auto-approve"});
  EXPECT_EQ(Site(), json({{"page", "html"}, {"redirect", nullptr}, {"html", "<b>x</b>"}}));
  EXPECT_EQ(StateFile().find("<nil>"), std::string::npos);
  PlansClean();
  // The next update sends no placeholder for the null member, nor an empty
  // text: the server keeps what it holds.
  Settings("    page = \"html\"\n    html = \"<i>y</i>\"\n");
  Apply();
  EXPECT_EQ(Server()["meta"], json({{"redirect", nullptr}, {"html", "<i>y</i>"}}));
  PlansClean();
}

TEST_F(SettingsAcceptance, WithoutTheDefaultSiteSetting) {
  Settings("", "data \"quorvane_settings\" \"d\" {}\n");
  Apply();
  EXPECT_EQ(Site(), SiteOf("congratulations", "", ""));

  // Gone from the server: the resource keeps what it had, the data source
  // shows none.
  EXPECT_EQ(Call("DELETE", "/__test/settings/default-site"), true);
  Apply();
  EXPECT_EQ(Site(), SiteOf("congratulations", "", ""));
  const json data = StateOf("data.quorvane_settings.d");
  ASSERT_FALSE(data.is_null());
  EXPECT_TRUE(data["default_site"].is_null());
  PlansClean();

  // Adopted while there is none: null, not unknown.
  Tf({"destroy", "-auto-approve"});
  Apply();
  ASSERT_FALSE(StateOf(kAddress).is_null());
  EXPECT_TRUE(Site().is_null());
  PlansClean();

  // Members left open have nothing to be kept from: nothing is sent. A
  // complete default site is sent, and the server has no setting to update.
  Settings("    page = \"404\"\n");
  std::string err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find(R"(Unable to update setting, got error: the server's list of settings shows no "default-site")"),
            std::string::npos)
      << err;
  Settings("    page     = \"404\"\n    redirect = \"\"\n    html     = \"\"\n");
  err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Unable to update setting, got error: 404 Not Found"), std::string::npos) << err;
}

TEST_F(SettingsAcceptance, DataSourceMatchesTheServer) {
  Server({{"value", "redirect"}, {"meta", {{"redirect", "https://example.com/"}, {"html", "<p>&</p>"}}}});
  Config(R"(
data "quorvane_settings" "d" {}
output "site" {
  value = data.quorvane_settings.d.default_site
}
)");
  Apply();
  EXPECT_EQ(json::parse(Tf({"output", "-json", "site"}).out), SiteOf("redirect", "https://example.com/", "<p>&</p>"));
}

TEST_F(SettingsAcceptance, FailedReads) {
  Settings("");
  Apply();
  Plant("GET", "/api/settings", 500);
  std::string err = Fails({"plan"});
  EXPECT_NE(err.find("Unable to read settings, got error: 500 Internal Server Error"), std::string::npos) << err;
  EXPECT_FALSE(StateOf(kAddress).is_null()) << "a failed read keeps the state";

  Config("data \"quorvane_settings\" \"d\" {}\n");
  Plant("GET", "/api/settings", 404);
  err = Fails({"plan"});
  EXPECT_NE(err.find("Unable to read settings, got error: 404 Not Found"), std::string::npos) << err;
}

TEST_F(SettingsAcceptance, DestroyOnlyWarnsAndThereIsNoImport) {
  Settings("    page = \"444\"\n");
  Apply();
  // Any request for the settings during the destroy would take this
  // failure.
  Plant("", "/api/settings*", 500);
  std::string out = Tf({"destroy", "-auto-approve", "-refresh=false"}).out;
  std::replace(out.begin(), out.end(), '\n', ' ');
  EXPECT_NE(out.find("Warning: Settings not changed"), std::string::npos) << out;
  EXPECT_NE(out.find("The settings resource has been removed, but the settings have not been changed."),
            std::string::npos)
      << out;
  EXPECT_TRUE(StateOf(kAddress).is_null());
  const httplib::Headers none;
  EXPECT_EQ(api.Get(kSetting.c_str(), none)->status, 500) << "the planted failure was not taken";
  EXPECT_EQ(Server()["value"], "444");

  const std::string err = Fails({"import", kAddress, "default-site"});
  EXPECT_NE(err.find("The resource type \"quorvane_settings\" does not support import."), std::string::npos) << err;
}

}  // namespace
}  // namespace acceptance
