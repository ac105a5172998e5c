// The test server's users, settings and host report as the provider's
// client sees them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "tests/testserver/harness.h"

namespace {

using nlohmann::json;
using testsupport::LocalQuorvane;

struct Reply {
  int status = 0;
  json body;
};

// The server's REST API with the first user's token.
class Api {
 public:
  // Logs in as the first configured user. That request already goes through Call, while token_ is
  // still empty. A refused login yields no string token, so the conversion throws and the test
  // fails here rather than at a later call.
  explicit Api(const LocalQuorvane& server) : client_("127.0.0.1", server.Port()) {
    const auto& [user, password] = server.Config().users.front();
    token_ = Call("POST", "/api/tokens", {{"identity", user}, {"secret", password}}).body["token"];
  }

  // Sends one request and returns the status and the parsed body. A missing reply is recorded as a
  // test failure and returned as status 0 with a null body, so callers' status checks fail too.
  Reply Call(const std::string& method, const std::string& path, const json& body = nullptr) {
    const httplib::Headers auth{{"Authorization", "Bearer " + token_}};
    // A string is sent as it stands, so that a test can send text that is not JSON; other values
    // are serialized. GET and DELETE ignore it.
    const std::string text = body.is_string() ? body.get<std::string>() : body.dump();
    httplib::Result res = method == "GET"      ? client_.Get(path, auth)
                          : method == "DELETE" ? client_.Delete(path, auth)
                          : method == "PUT"    ? client_.Put(path, auth, text, "application/json")
                                               : client_.Post(path, auth, text, "application/json");
    if (!res) {
      ADD_FAILURE() << method << " " << path << ": no reply";
      return {};
    }
    // Parsing empty text would throw, so an empty body becomes null.
    return {res->status, res->body.empty() ? json() : json::parse(res->body)};
  }

 private:
  httplib::Client client_;
  std::string token_;
};

TEST(TestServerUsers, TheCallerAndADisabledUserWhoCannotLogIn) {
  LocalQuorvane server;
  Api api(server);

  const Reply list = api.Call("GET", "/api/users");
  ASSERT_EQ(list.status, 200);
  // One user was configured; the second is a disabled account that the server adds itself.
  ASSERT_EQ(list.body.size(), 2U);
  const json& caller = list.body[0];
  const json& viewer = list.body[1];
  EXPECT_EQ(caller["id"], 1);
  EXPECT_EQ(caller["email"], "admin@example.com");
  EXPECT_EQ(caller["roles"], json::array({"admin"}));
  EXPECT_EQ(caller["is_disabled"], false);
  EXPECT_EQ(viewer["id"], 2);
  EXPECT_EQ(viewer["is_disabled"], true);
  EXPECT_EQ(viewer["roles"], json::array());
  for (const char* member : {"created_on", "modified_on", "email", "name", "nickname", "avatar"}) {
    EXPECT_TRUE(viewer[member].is_string()) << member;
  }
  EXPECT_EQ(api.Call("POST", "/api/tokens", {{"identity", viewer["email"]}, {"secret", ""}}).status, 401);

  // Permissions come only with their expansion.
  for (const json& user : list.body) EXPECT_FALSE(user.contains("permissions")) << user["id"];
  // The expansion shows the difference between the two accounts: the administrator may manage
  // proxy hosts, the disabled user may only view them.
  const Reply expanded = api.Call("GET", "/api/users?expand=permissions");
  ASSERT_EQ(expanded.status, 200);
  EXPECT_EQ(expanded.body[0]["permissions"]["proxy_hosts"], "manage");
  EXPECT_EQ(expanded.body[1]["permissions"],
            json::parse(R"({"visibility": "user", "access_lists": "view", "dead_hosts": "view", "proxy_hosts": "view",
                            "redirection_hosts": "view", "streams": "view", "certificates": "view"})"));
}

TEST(TestServerUsers, OneUserByIdOrAsMe) {
  LocalQuorvane::Options options;
  // Added after the default user, this one gets id 2, and the server's own disabled account moves
  // from 2 to 3. Id 4 is therefore the first that does not exist.
  options.users.emplace_back("second@example.com", "other-password");
  LocalQuorvane server(options);
  Api api(server);

  struct Case {
    std::string path;
    int status;
    std::int64_t id;
    bool permissions;
  };
  // The id 99999999999999999999 does not fit in 64 bits, and "you" is no number; both must be
  // answered as not found, not as bad requests. An expansion that users do not have gives 400 even
  // for an existing id.
  for (const Case& k : {
           Case{"/api/users/me", 200, 1, false},
           Case{"/api/users/me?expand=permissions", 200, 1, true},
           Case{"/api/users/2", 200, 2, false},
           Case{"/api/users/3?expand=permissions", 200, 3, true},
           Case{"/api/users/4", 404, 0, false},
           Case{"/api/users/0", 404, 0, false},
           Case{"/api/users/-1", 404, 0, false},
           Case{"/api/users/99999999999999999999", 404, 0, false},
           Case{"/api/users/you", 404, 0, false},
           Case{"/api/users/1?expand=owner", 400, 0, false},
       }) {
    const Reply r = api.Call("GET", k.path);
    EXPECT_EQ(r.status, k.status) << k.path;
    if (k.status != 200) continue;
    EXPECT_EQ(r.body["id"], k.id) << k.path;
    EXPECT_EQ(r.body.contains("permissions"), k.permissions) << k.path;
  }
  EXPECT_EQ(api.Call("GET", "/api/users?expand=roles").status, 400);

  // An object's owner is the user without permissions.
  const Reply host = api.Call(
      "POST", "/api/nginx/proxy-hosts",
      {{"domain_names", {"a.example"}}, {"forward_scheme", "http"}, {"forward_host", "b"}, {"forward_port", 80}});
  ASSERT_EQ(host.status, 201);
  const Reply owned = api.Call("GET", "/api/nginx/proxy-hosts/" + host.body["id"].dump() + "?expand=owner");
  EXPECT_EQ(owned.body["owner"]["id"], 1);
  EXPECT_FALSE(owned.body["owner"].contains("permissions"));
}

TEST(TestServerSettings, ListsTheDefaultSiteAmongOthers) {
  LocalQuorvane server;
  Api api(server);
  const Reply list = api.Call("GET", "/api/settings");
  ASSERT_EQ(list.status, 200);
  ASSERT_GT(list.body.size(), 1U);
  // Counted instead of stopping at the first match, so that a duplicate or a missing entry fails
  // the final check.
  size_t defaults = 0;
  for (const json& setting : list.body) {
    for (const char* member : {"id", "name", "description"}) EXPECT_TRUE(setting[member].is_string()) << setting;
    EXPECT_TRUE(setting["meta"].is_object()) << setting;
    EXPECT_FALSE(setting["value"].is_null() || setting["value"].is_boolean() || setting["value"] == json::object());
    if (setting["id"] != "default-site") continue;
    ++defaults;
    EXPECT_EQ(setting["value"], "congratulations");
    EXPECT_EQ(setting["meta"], json::parse(R"({"redirect": "", "html": ""})"));
    EXPECT_EQ(api.Call("GET", "/api/settings/default-site").body, setting);
  }
  EXPECT_EQ(defaults, 1U);
  EXPECT_EQ(api.Call("GET", "/api/settings/nothing").status, 404);
}

TEST(TestServerSettings, UpdatesCheckTheBody) {
  LocalQuorvane server;
  Api api(server);
  // Kept to show after the loop that no refused update changed the setting, not even in part.
  const json before = api.Call("GET", "/api/settings/default-site").body;
  struct Case {
    std::string path;
    json body;
    int status;
  };
  // The rows cover text that is not JSON, a body that is not an object, members that cannot be
  // set, wrong types and an unknown value. A value must be a string even when it looks like a
  // number: 7 is refused for log-retention-days, while "14" is accepted at the end of this test.
  // The last row names an unknown setting and gets 404.
  for (const Case& k : {
           Case{"/api/settings/default-site", "not json", 400},
           Case{"/api/settings/default-site", json::array(), 400},
           Case{"/api/settings/default-site", {{"value", "404"}, {"name", "x"}}, 400},
           Case{"/api/settings/default-site", {{"value", 404}}, 400},
           Case{"/api/settings/default-site", {{"value", "elsewhere"}}, 400},
           Case{"/api/settings/default-site", {{"meta", "x"}}, 400},
           Case{"/api/settings/default-site", {{"meta", {{"redirect", nullptr}}}}, 400},
           Case{"/api/settings/default-site", {{"meta", {{"colour", "red"}}}}, 400},
           Case{"/api/settings/log-retention-days", {{"value", 7}}, 400},
           Case{"/api/settings/nothing", {{"value", "404"}}, 404},
       }) {
    EXPECT_EQ(api.Call("PUT", k.path, k.body).status, k.status) << k.path << " " << k.body;
  }
  EXPECT_EQ(api.Call("GET", "/api/settings/default-site").body, before);

  const Reply updated = api.Call("PUT", "/api/settings/default-site",
                                 {{"value", "redirect"},
                                  {"meta", {{"redirect", "https://example.com"}, {"html", "<p>&</p>"}}}});
  ASSERT_EQ(updated.status, 200);
  // The expected result starts from the old setting, so the comparison also proves that the id,
  // name and description stayed the same.
  json want = before;
  want["value"] = "redirect";
  want["meta"] = {{"redirect", "https://example.com"}, {"html", "<p>&</p>"}};
  EXPECT_EQ(updated.body, want);
  EXPECT_EQ(api.Call("GET", "/api/settings/default-site").body, want);

  // Meta members that the body leaves out stay as they were.
  want["value"] = "html";
  // Sending html alone empties it, while redirect keeps the address set by the update before.
  want["meta"]["html"] = "";
  EXPECT_EQ(api.Call("PUT", "/api/settings/default-site", {{"value", "html"}, {"meta", {{"html", ""}}}}).body, want);
  EXPECT_EQ(api.Call("PUT", "/api/settings/log-retention-days", {{"value", "14"}}).body["value"], "14");
}

TEST(TestServerSettings, TestsPlantMembersAsTheyAreOrRemoveASetting) {
  LocalQuorvane server;
  Api api(server);
  // The /__test/ route skips the checks of the public one: the number 404, which PUT /api/settings
  // refuses, and a null html are stored as given. Members that are not sent, such as name, stay.
  Reply planted = api.Call("PUT", "/__test/settings/default-site",
                           {{"value", 404}, {"meta", {{"redirect", "x"}, {"html", nullptr}}}});
  ASSERT_EQ(planted.status, 200);
  const json site = api.Call("GET", "/api/settings/default-site").body;
  EXPECT_EQ(site["value"], 404);
  EXPECT_TRUE(site["meta"].contains("html"));
  EXPECT_TRUE(site["meta"]["html"].is_null());
  EXPECT_EQ(site["name"], "Default Site");

  // The body tells whether something was removed: true the first time, false once it is gone.
  EXPECT_EQ(api.Call("DELETE", "/__test/settings/default-site").body, true);
  EXPECT_EQ(api.Call("DELETE", "/__test/settings/default-site").body, false);
  for (const json& setting : api.Call("GET", "/api/settings").body) EXPECT_NE(setting["id"], "default-site");
  EXPECT_EQ(api.Call("GET", "/api/settings/default-site").status, 404);
  // The public route updates but does not create; the planting below brings the setting back.
  EXPECT_EQ(api.Call("PUT", "/api/settings/default-site", {{"value", "404"}}).status, 404);

  // A planted setting that did not exist is listed with its id.
  planted = api.Call("PUT", "/__test/settings/default-site",
                     {{"name", "n"}, {"description", "d"}, {"value", "444"}, {"meta", json::object()}});
  EXPECT_EQ(planted.body["id"], "default-site");
  // The re-created setting is appended, so it is last in the list, and both routes show the same
  // object.
  EXPECT_EQ(api.Call("GET", "/api/settings").body.back(), planted.body);
}

TEST(TestServerReports, CountsTheHostsOfEachKind) {
  LocalQuorvane server;
  Api api(server);
  EXPECT_EQ(api.Call("GET", "/api/reports/hosts").body,
            json::parse(R"({"proxy": 0, "redirection": 0, "stream": 0, "dead": 0})"));
  // In a nlohmann initializer list, {"a.example"} becomes an array with one string, which is how
  // domain_names is sent.
  const json proxy{
      {"domain_names", {"a.example"}}, {"forward_scheme", "http"}, {"forward_host", "b"}, {"forward_port", 80}};
  for (int i = 0; i < 2; ++i) ASSERT_EQ(api.Call("POST", "/api/nginx/proxy-hosts", proxy).status, 201);
  ASSERT_EQ(api.Call("POST", "/api/nginx/dead-hosts", {{"domain_names", {"c.example"}}}).status, 201);
  // Ids start at 1, so this removes the first of the two proxy hosts: 2 - 1 leaves 1 in the
  // report, next to one dead host.
  ASSERT_EQ(api.Call("DELETE", "/api/nginx/proxy-hosts/1").body, true);
  EXPECT_EQ(api.Call("GET", "/api/reports/hosts").body,
            json::parse(R"({"proxy": 1, "redirection": 0, "stream": 0, "dead": 1})"));
}

}  // namespace
