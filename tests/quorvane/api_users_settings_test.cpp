// The operations of users, settings and the hosts report: their requests,
// checks, the unchecked user-id union and their replies against chosen
// replies, then against the test server.
#include <gtest/gtest.h>

#include <functional>

#include "quorvane/client.h"
#include "tests/quorvane/capture.h"
#include "tests/quorvane/live.h"

namespace {

using namespace quorvane;
using quorvane_test::CaptureServer;
using quorvane_test::ClientAt;
using quorvane_test::HeaderValue;
using quorvane_test::Parse;

// Serves the calls against a CaptureServer, which never checks who is asking. The test against the
// test server uses the context from Authenticated instead.
const Context ctx = Context::Background();

// Sets only the integer branch and checks nothing, so tests can also build 0 or -3 and see them
// reach the path unchanged.
GetUserUserIDParameter Id(std::int64_t id) {
  GetUserUserIDParameter u;
  u.Int64 = id;
  return u;
}
// Sets only the text branch. An empty name still counts as set: Named("") gives the path /users/,
// while a union with neither branch set gives /users/%3Cnil%3E.
GetUserUserIDParameter Named(std::string name) {
  GetUserUserIDParameter u;
  u.String = std::move(name);
  return u;
}

// The tests look only at whether this body is sent and how its reply is handled, so the field
// values can change without touching an expectation.
CreateUserRequest NewUser() {
  CreateUserRequest user;
  user.SetName("Jo");
  user.SetNickname("jo");
  user.SetEmail("jo@example.com");
  return user;
}
// Passes as a present body for UpdateUserAuth. The case that expects the "required" error leaves
// it out on purpose.
UpdateUserAuthRequest Secret() {
  UpdateUserAuthRequest auth;
  auth.SetType("password");
  auth.SetSecret("s3cret");
  return auth;
}
// Sets the value as text, so Page("404") is sent as the JSON string "404" and not as a number. The
// meta stays unset, and a test that needs one adds it to the returned body.
UpdateSettingRequest Page(const std::string& page) {
  UpdateSettingRequest body;
  body.SetValue(page);
  return body;
}
// Sets just two levels, which is enough for the request to count as having its body.
GetAccessLists200ResponseInnerOwnerPermissions Levels() {
  GetAccessLists200ResponseInnerOwnerPermissions levels;
  levels.SetVisibility("all");
  levels.SetProxyHosts("manage");
  return levels;
}

// One operation run to its error on a client.
using Call = std::function<error(const APIClient&)>;

// The key must match the name the client looks up in OperationServers, or the call goes to the
// default server and fails. The body flag decides both the expected content type and whether the
// recorded body may be empty.
struct OperationCase {
  std::string key;   // "<service>.<operation>"
  std::string line;  // method and path after the base URL
  bool body;
  Call run;
};

// Every operation with a valid path value and its body.
std::vector<OperationCase> Operations() {
  // The lines hold no base path, because the test puts its own prefix between method and path.
  // Both branches of the user-id union appear, as Id(7) and Named("me"), next to the operations
  // that take a plain integer. A new operation needs an entry here to be covered by the request
  // test.
  return {
      {"UsersAPIService.CreateUser", "POST /users", true,
       [](const APIClient& c) { return c.UsersAPI.CreateUser(ctx).CreateUserRequest(NewUser()).Execute().err; }},
      {"UsersAPIService.DeleteUser", "DELETE /users/7", false,
       [](const APIClient& c) { return c.UsersAPI.DeleteUser(ctx, 7).Execute().err; }},
      {"UsersAPIService.GetUser", "GET /users/7", false,
       [](const APIClient& c) { return c.UsersAPI.GetUser(ctx, Id(7)).Execute().err; }},
      {"UsersAPIService.GetUsers", "GET /users", false,
       [](const APIClient& c) { return c.UsersAPI.GetUsers(ctx).Execute().err; }},
      {"UsersAPIService.LoginAsUser", "POST /users/7/login", false,
       [](const APIClient& c) { return c.UsersAPI.LoginAsUser(ctx, 7).Execute().err; }},
      {"UsersAPIService.UpdateUser", "PUT /users/me", true,
       [](const APIClient& c) {
         // A default UpdateUserRequest has no field set but still counts as given, and the test
         // expects a body that is not empty for it.
         return c.UsersAPI.UpdateUser(ctx, Named("me")).UpdateUserRequest(UpdateUserRequest{}).Execute().err;
       }},
      {"UsersAPIService.UpdateUserAuth", "PUT /users/7/auth", true,
       [](const APIClient& c) {
         // The id sits in the middle of this path, so the expected line also shows that the fixed
         // "/auth" part follows it.
         return c.UsersAPI.UpdateUserAuth(ctx, Id(7)).UpdateUserAuthRequest(Secret()).Execute().err;
       }},
      {"UsersAPIService.UpdateUserPermissions", "PUT /users/7/permissions", true,
       [](const APIClient& c) {
         // This operation takes a plain integer id, unlike GetUser and UpdateUser, so it is
         // subject to the lower bound tested in ChecksSendNothing.
         return c.UsersAPI.UpdateUserPermissions(ctx, 7)
             .GetAccessLists200ResponseInnerOwnerPermissions(Levels())
             .Execute()
             .err;
       }},
      {"ReportsAPIService.ReportsHosts", "GET /reports/hosts", false,
       [](const APIClient& c) { return c.ReportsAPI.ReportsHosts(ctx).Execute().err; }},
      {"SettingsAPIService.GetSetting", "GET /settings/default-site", false,
       [](const APIClient& c) { return c.SettingsAPI.GetSetting(ctx, std::string("default-site")).Execute().err; }},
      {"SettingsAPIService.GetSettings", "GET /settings", false,
       [](const APIClient& c) { return c.SettingsAPI.GetSettings(ctx).Execute().err; }},
      {"SettingsAPIService.UpdateSetting", "PUT /settings/default-site", true,
       [](const APIClient& c) {
         return c.SettingsAPI.UpdateSetting(ctx, std::string("default-site"))
             .UpdateSettingRequest(Page("404"))
             .Execute()
             .err;
       }},
  };
}

// Each operation goes to the servers configured for its key alone, with
// its method, path and headers; JSON null decodes into every result.
TEST(UserSettingReportOperations, RequestsOfEveryOperation) {
  // One server records the whole loop. A null reply suits operations returning a pointer, a list
  // or a bool alike, so a single reply serves the whole table.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "null"));
  for (const auto& op : Operations()) {
    auto cfg = NewConfiguration();
    // The default server points at a port where no listener is expected. An operation that ignored
    // its own key would go there, return an error and leave nothing in the capture.
    cfg->Servers[0].URL = "http://127.0.0.1:1/api";
    // The "/own" suffix marks this entry in the request line, so the test can tell the operation's
    // server from the default one with its "/api" path.
    cfg->OperationServers[op.key] = {ServerConfiguration{server.URL() + "/own", "", {}}};
    const auto c = NewAPIClient(cfg);
    // The server keeps the requests of earlier passes, so the test compares against a count taken
    // before the call.
    const size_t before = server.Requests().size();
    EXPECT_FALSE(op.run(*c)) << op.key;
    // Stops the test before back() could read an empty list or the request of an earlier
    // operation.
    ASSERT_EQ(server.Requests().size(), before + 1) << op.key;
    const auto r = Parse(server.Requests().back());
    // Splits method from path. "PUT /users/7/auth" becomes "PUT" and "/users/7/auth", which gives
    // "PUT /own/users/7/auth HTTP/1.1".
    const auto space = op.line.find(' ');
    EXPECT_EQ(r.line, op.line.substr(0, space) + " /own" + op.line.substr(space + 1) + " HTTP/1.1") << op.key;
    EXPECT_EQ(HeaderValue(r, "accept"), "application/json") << op.key;
    EXPECT_EQ(HeaderValue(r, "content-type"), op.body ? "application/json" : "<none>") << op.key;
    EXPECT_EQ(r.body.empty(), !op.body) << op.key;
  }
}

// Covers the checks made before any request is built into traffic: the error must come back while
// the server's record stays empty.
TEST(UserSettingReportOperations, ChecksSendNothing) {
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "null"));
  const auto c = ClientAt(server.URL() + "/api");
  // The cases below capture these references and ignore their own parameter, so the client must
  // outlive the table. It does, being declared in the same test.
  const auto& users = c->UsersAPI;
  const auto& settings = c->SettingsAPI;
  struct Case {
    std::string message;
    Call run;
  };
  const std::string userID = "userID must be greater than 1";
  const std::string settingID = "settingID must have at least 1 elements";
  // UpdateUser with Id(0) expects the missing-body message and not the id message, because the
  // union is not range checked. The plain integer ids 0, -1 and -5 are refused, and a refused id
  // wins over a missing body.
  for (const Case& k : std::vector<Case>{
           {userID, [&](const APIClient&) { return users.DeleteUser(ctx, 0).Execute().err; }},
           {userID, [&](const APIClient&) { return users.LoginAsUser(ctx, -1).Execute().err; }},
           {userID,
            [&](const APIClient&) {
              return users.UpdateUserPermissions(ctx, -5)
                  .GetAccessLists200ResponseInnerOwnerPermissions(Levels())
                  .Execute()
                  .err;
            }},
           // The id is checked before the body.
           {userID, [&](const APIClient&) { return users.UpdateUserPermissions(ctx, 0).Execute().err; }},
           {"getAccessLists200ResponseInnerOwnerPermissions is required and must be specified",
            [&](const APIClient&) { return users.UpdateUserPermissions(ctx, 3).Execute().err; }},
           {"createUserRequest is required and must be specified",
            [&](const APIClient&) { return users.CreateUser(ctx).Execute().err; }},
           {"updateUserRequest is required and must be specified",
            [&](const APIClient&) { return users.UpdateUser(ctx, Id(0)).Execute().err; }},
           {"updateUserAuthRequest is required and must be specified",
            [&](const APIClient&) { return users.UpdateUserAuth(ctx, Named("me")).Execute().err; }},
           {settingID, [&](const APIClient&) { return settings.GetSetting(ctx, std::string()).Execute().err; }},
           {settingID, [&](const APIClient&) { return settings.UpdateSetting(ctx, std::string()).Execute().err; }},
           {"updateSettingRequest is required and must be specified",
            [&](const APIClient&) { return settings.UpdateSetting(ctx, std::string("x")).Execute().err; }},
       }) {
    const error e = k.run(*c);
    EXPECT_EQ(e.Error(), k.message);
    // A GenericOpenAPIError is what the reply tests look for to inspect a model. Its absence here
    // shows that the failure came from the argument check.
    EXPECT_EQ(e.As<GenericOpenAPIError>(), nullptr) << k.message << ": a plain error";
  }
  // Must run before the two calls below, which do reach the server.
  EXPECT_TRUE(server.Requests().empty());

  // The lowest accepted values.
  EXPECT_FALSE(users.DeleteUser(ctx, 1).Execute().err);
  // One character is enough for a setting id, where the empty string was refused above.
  EXPECT_FALSE(settings.GetSetting(ctx, std::string("x")).Execute().err);
  // Counts only the two accepted calls, since the refused ones left no request, and keeps the
  // indexing below in range.
  ASSERT_EQ(server.Requests().size(), 2U);
  EXPECT_EQ(Parse(server.Requests()[0]).line, "DELETE /api/users/1 HTTP/1.1");
  EXPECT_EQ(Parse(server.Requests()[1]).line, "GET /api/settings/x HTTP/1.1");
}

// The user-id union goes into the path as the text it holds, whatever it
// is; text ids are escaped as one path segment.
TEST(UserSettingReportOperations, PathValuesAsTheyAre) {
  // A null reply lets each call succeed, so the cases can concentrate on the request line.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "null"));
  const auto c = ClientAt(server.URL() + "/api");
  // Holds both branches at once to fix their precedence: the integer wins, and the path ends in 4,
  // not "me".
  GetUserUserIDParameter both = Id(4);
  both.String = "me";
  struct Case {
    Call run;
    std::string line;
  };
  // Escaping keeps a text id in one segment: in "x/y?" the slash would otherwise add a segment and
  // the question mark would start a query. A union with neither branch set is written as "<nil>",
  // whose brackets become %3C and %3E. Zero and negative integers go through as their digits.
  for (const Case& k : std::vector<Case>{
           {[&](const APIClient& a) { return a.UsersAPI.GetUser(ctx, Id(0)).Execute().err; }, "GET /api/users/0"},
           {[&](const APIClient& a) { return a.UsersAPI.GetUser(ctx, Id(-3)).Execute().err; }, "GET /api/users/-3"},
           {[&](const APIClient& a) { return a.UsersAPI.GetUser(ctx, Named("me")).Execute().err; },
            "GET /api/users/me"},
           {[&](const APIClient& a) { return a.UsersAPI.GetUser(ctx, Named("a b")).Execute().err; },
            "GET /api/users/a%20b"},
           {[&](const APIClient& a) { return a.UsersAPI.GetUser(ctx, Named("x/y?")).Execute().err; },
            "GET /api/users/x%2Fy%3F"},
           {[&](const APIClient& a) { return a.UsersAPI.GetUser(ctx, Named("")).Execute().err; }, "GET /api/users/"},
           {[&](const APIClient& a) { return a.UsersAPI.GetUser(ctx, GetUserUserIDParameter{}).Execute().err; },
            "GET /api/users/%3Cnil%3E"},
           {[&](const APIClient& a) { return a.UsersAPI.GetUser(ctx, both).Execute().err; }, "GET /api/users/4"},
           {[&](const APIClient& a) {
              // The body has to be given here, or the call would stop at its required-body check
              // and send no path to compare.
              return a.UsersAPI.UpdateUser(ctx, Id(0)).UpdateUserRequest(UpdateUserRequest{}).Execute().err;
            },
            "PUT /api/users/0"},
           {[&](const APIClient& a) {
              // Only the id is escaped. The slash before "auth" belongs to the path template and
              // stays as it is.
              return a.UsersAPI.UpdateUserAuth(ctx, Named("a b")).UpdateUserAuthRequest(Secret()).Execute().err;
            },
            "PUT /api/users/a%20b/auth"},
           {[&](const APIClient& a) {
              // Setting ids follow the same escaping, although they are plain strings and not part
              // of the union.
              return a.SettingsAPI.UpdateSetting(ctx, std::string("a/b"))
                  .UpdateSettingRequest(Page("404"))
                  .Execute()
                  .err;
            },
            "PUT /api/settings/a%2Fb"},
       }) {
    const size_t before = server.Requests().size();
    EXPECT_FALSE(k.run(*c)) << k.line;
    ASSERT_EQ(server.Requests().size(), before + 1) << k.line;
    // The client's base path "/api" is already in the expected line, so only the protocol version
    // is added.
    EXPECT_EQ(Parse(server.Requests().back()).line, k.line + " HTTP/1.1");
  }
}

// Only the two reads of users take an expansion.
template <class R>
concept Expandable = requires(const R& r) { r.Expand(""); };
// Checked while compiling: the concept asks whether a const request accepts a call to Expand, so a
// lost or non-const Expand stops the build.
static_assert(Expandable<ApiGetUserRequest> && Expandable<ApiGetUsersRequest>);
// The negative half guards against an Expand turning up on a request whose operation has no such
// query value.
static_assert(!Expandable<ApiDeleteUserRequest> && !Expandable<ApiUpdateUserRequest> &&
              !Expandable<ApiGetSettingsRequest> && !Expandable<ApiGetSettingRequest> &&
              !Expandable<ApiReportsHostsRequest>);

TEST(UserSettingReportOperations, ExpandIsOneQueryValue) {
  // An empty array decodes as a list of users but not as a single user, so the same reply makes
  // the three GetUsers calls succeed and the GetUser call fail.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "[]"));
  const auto c = ClientAt(server.URL() + "/api");
  const auto& users = c->UsersAPI;
  EXPECT_FALSE(users.GetUsers(ctx).Expand("permissions").Execute().err);
  // An empty expansion that was set is not the same as none: this call sends "?expand=", the next
  // one sends no query at all.
  EXPECT_FALSE(users.GetUsers(ctx).Expand("").Execute().err);
  EXPECT_FALSE(users.GetUsers(ctx).Execute().err);
  // The error arises while decoding the reply, after the request went out, so this call still
  // counts among the four below.
  EXPECT_EQ(users.GetUser(ctx, Named("me")).Expand("permissions,x").Execute().err.Error(),
            "json: cannot unmarshal array into value of type GetAccessLists200ResponseInnerOwner");
  // Requests returns a copy, so one snapshot serves all the comparisons.
  const auto lines = server.Requests();
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(Parse(lines[0]).line, "GET /api/users?expand=permissions HTTP/1.1");
  EXPECT_EQ(Parse(lines[1]).line, "GET /api/users?expand= HTTP/1.1");
  EXPECT_EQ(Parse(lines[2]).line, "GET /api/users HTTP/1.1");
  // The comma is escaped as %2C, so the text stays a single query value and is not split into two.
  EXPECT_EQ(Parse(lines[3]).line, "GET /api/users/me?expand=permissions%2Cx HTTP/1.1");
}

// The setting's update body in its wire form.
TEST(UserSettingReportOperations, SettingBodyOnTheWire) {
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "null"));
  const auto c = ClientAt(server.URL() + "/api");
  UpdateSettingRequest body = Page("404");
  UpdateSettingRequestMeta meta;
  // Both fields are set to empty strings on purpose. Having been set, they must appear in the body
  // as "" and not be left out.
  meta.SetRedirect("");
  meta.SetHtml("");
  body.SetMeta(meta);
  // The request is kept without a body and used twice. It is const, so giving it the first body
  // cannot carry over into the second call.
  const auto put = c->SettingsAPI.UpdateSetting(ctx, std::string("default-site"));
  EXPECT_FALSE(put.UpdateSettingRequest(body).Execute().err);
  meta.SetHtml("<p>Tom & Jerry</p>");
  body.SetValue("html");
  body.SetMeta(meta);
  EXPECT_FALSE(put.UpdateSettingRequest(body).Execute().err);
  ASSERT_EQ(server.Requests().size(), 2U);
  // The comparison is byte for byte: keys come out in alphabetical order (meta before value, html
  // before redirect), although redirect was set first, and the body ends in a newline.
  EXPECT_EQ(Parse(server.Requests()[0]).body, "{\"meta\":{\"html\":\"\",\"redirect\":\"\"},\"value\":\"404\"}\n");
  EXPECT_EQ(Parse(server.Requests()[1]).body,
            "{\"meta\":{\"html\":\"\\u003cp\\u003eTom \\u0026 Jerry\\u003c/p\\u003e\",\"redirect\":\"\"},"
            "\"value\":\"html\"}\n");
}

// Each case pairs one fixed reply with one call and the error text it must give. An empty text
// means the call must succeed, and such lambdas check the decoded result themselves.
TEST(UserSettingReportOperations, Replies) {
  // Left without its closing brace so that a case can append further properties before closing the
  // object.
  const std::string user =
      R"({"id":2,"created_on":"c","modified_on":"m","is_disabled":true,"email":"e","name":"n","nickname":"k",)"
      R"("avatar":"","roles":[])";
  // Also left open, and without "meta", which is a required property. Closing it as it stands
  // gives the failing reply, and appending "meta":{} first gives a valid setting.
  const std::string setting = R"({"id":"default-site","name":"n","description":"d","value":"404")";
  struct Case {
    std::string what, reply;
    Call run;
    std::string error;
  };
  // Transport success is not enough: 200 replies that lack a required property or hold a value
  // outside the anyOf schemas must still fail. The valid first setting in "boolean value" shows
  // that one bad element fails the whole list.
  for (const Case& k : std::vector<Case>{
           // Empty successful replies: the zero results.
           {"empty user", CaptureServer::Reply("HTTP/1.1 200 OK"),
            [](const APIClient& c) {
              // An empty body under a 200 is not a decoding error. The result simply stays null.
              auto r = c.UsersAPI.GetUser(ctx, Id(2)).Execute();
              EXPECT_EQ(r.result, nullptr);
              return r.err;
            },
            ""},
           {"empty delete", CaptureServer::Reply("HTTP/1.1 204 No Content"),
            [](const APIClient& c) {
              // The result stays false because there was no body to decode, so success has to be
              // read from the error and the status code.
              auto r = c.UsersAPI.DeleteUser(ctx, 2).Execute();
              EXPECT_FALSE(r.result);
              EXPECT_EQ(r.response->StatusCode, 204);
              return r.err;
            },
            ""},
           {"empty settings", CaptureServer::Reply("HTTP/1.1 200 OK"),
            [](const APIClient& c) {
              auto r = c.SettingsAPI.GetSettings(ctx).Execute();
              EXPECT_TRUE(r.result.empty());
              return r.err;
            },
            ""},
           {"permissions null", CaptureServer::JSON("HTTP/1.1 200 OK", "[" + user + R"(,"permissions":null}])"),
            [](const APIClient& c) {
              auto r = c.UsersAPI.GetUsers(ctx).Execute();
              EXPECT_EQ(r.result.size(), 1U);
              // The size check above does not stop the test when it fails, so this guard keeps the
              // index within the list.
              if (!r.result.empty()) {
                // An explicit null must read the same as an absent property.
                EXPECT_FALSE(r.result[0].HasPermissions());
              }
              return r.err;
            },
            ""},
           {"report", CaptureServer::JSON("HTTP/1.1 200 OK", R"({"proxy":3,"dead":0,"later":1})"),
            [](const APIClient& c) {
              auto r = c.ReportsAPI.ReportsHosts(ctx).Execute();
              EXPECT_EQ(GetProxy(r.result.get()), 3);
              // A count of 0 that was sent is present, while "stream", which the reply leaves out,
              // is not. The unknown property "later" does not make decoding fail. The pointer is
              // tested first, so a missing result fails here without being dereferenced.
              EXPECT_TRUE(r.result && r.result->HasDead() && !r.result->HasStream());
              return r.err;
            },
            ""},
           // Failures: no user operation decodes an error model.
           {"400 to a create",
            CaptureServer::JSON("HTTP/1.1 400 Bad Request", R"({"error":{"code":400,"message":"x"}})"),
            [](const APIClient& c) { return c.UsersAPI.CreateUser(ctx).CreateUserRequest(NewUser()).Execute().err; },
            "400 Bad Request"},
           {"400 to a setting",
            CaptureServer::JSON("HTTP/1.1 400 Bad Request", R"({"error":{"code":400,"message":"x"}})"),
            [](const APIClient& c) {
              // The body passes the client's own checks, so the refusal can only come from the
              // reply, and the error is the status text alone.
              return c.SettingsAPI.UpdateSetting(ctx, std::string("default-site"))
                  .UpdateSettingRequest(Page("x"))
                  .Execute()
                  .err;
            },
            "400 Bad Request"},
           {"unknown user", CaptureServer::JSON("HTTP/1.1 404 Not Found", R"({"error":{"code":404,"message":"x"}})"),
            [](const APIClient& c) { return c.UsersAPI.GetUser(ctx, Id(9)).Execute().err; }, "404 Not Found"},
           {"user without roles",
            CaptureServer::JSON("HTTP/1.1 200 OK", R"({"id":2,"created_on":"c","modified_on":"m","is_disabled":false,)"
                                                   R"("email":"e","name":"n","nickname":"k","avatar":""})"),
            [](const APIClient& c) { return c.UsersAPI.GetUser(ctx, Named("me")).Execute().err; },
            "no value given for required property roles"},
           // An ignored result still has to decode.
           {"update reply without meta", CaptureServer::JSON("HTTP/1.1 200 OK", setting + "}"),
            [](const APIClient& c) {
              // The caller takes only the error here, yet the reply is decoded in full and the
              // missing "meta" is reported.
              return c.SettingsAPI.UpdateSetting(ctx, std::string("default-site"))
                  .UpdateSettingRequest(Page("404"))
                  .Execute()
                  .err;
            },
            "no value given for required property meta"},
           {"boolean value",
            CaptureServer::JSON("HTTP/1.1 200 OK",
                                "[" + setting + R"(,"meta":{}},)" +
                                    R"({"id":"x","name":"n","description":"d","value":true,"meta":{}}])"),
            [](const APIClient& c) { return c.SettingsAPI.GetSettings(ctx).Execute().err; },
            "data failed to match schemas in anyOf(GetSettings200ResponseInnerValue)"},
           {"one setting, empty object",
            CaptureServer::JSON("HTTP/1.1 200 OK", R"({"id":"x","name":"n","description":"d","value":{},"meta":{}})"),
            [](const APIClient& c) { return c.SettingsAPI.GetSetting(ctx, std::string("x")).Execute().err; },
            "data failed to match schemas in anyOf(GetSetting200ResponseValue)"},
       }) {
    // A server gives the same reply for its whole life, so each case gets a new one.
    CaptureServer server(k.reply);
    const auto c = ClientAt(server.URL() + "/api");
    const error e = k.run(*c);
    EXPECT_EQ(e.Error(), k.error) << k.what;
    // Successful cases and errors of another type give a null pointer and skip the model check.
    if (const auto* g = e.As<GenericOpenAPIError>()) {
      // The 400 and 404 replies carry a well-formed error object, so an empty model shows that it
      // was not decoded, rather than that there was nothing to decode.
      EXPECT_FALSE(g->Model().has_value()) << k.what;
    }
  }
}

// The test server answers what the operations expect of it.
TEST(UserSettingReportOperations, AgainstTheTestServer) {
  testsupport::LocalQuorvane server;
  const auto c = ClientAt(server.URL() + "/api");
  // Logging in comes first, because every later call on this client passes the returned context.
  const Context auth = quorvane_test::Authenticated(*c, server);

  auto [users, uresp, uerr] = c->UsersAPI.GetUsers(auth).Expand("permissions").Execute();
  ASSERT_FALSE(uerr) << uerr.Error();
  // Fatal on purpose, since the next line indexes both users.
  ASSERT_EQ(users.size(), 2U);
  EXPECT_TRUE(users[0].HasPermissions() && users[1].HasPermissions());
  auto [me, mresp, merr] = c->UsersAPI.GetUser(auth, Named("me")).Execute();
  ASSERT_FALSE(merr) << merr.Error();
  EXPECT_EQ(me->GetId(), 1);
  // "me" must resolve to the first user in the server's configuration, which also has id 1.
  EXPECT_EQ(me->GetEmail(), server.Config().users.front().first);
  EXPECT_FALSE(me->HasPermissions()) << "only under the expansion";
  // With two users present, 9 is an id the server does not know.
  EXPECT_EQ(c->UsersAPI.GetUser(auth, Id(9)).Execute().err.Error(), "404 Not Found");

  auto [list, lresp, lerr] = c->SettingsAPI.GetSettings(auth).Execute();
  ASSERT_FALSE(lerr) << lerr.Error();
  EXPECT_GT(list.size(), 1U);
  UpdateSettingRequest body = Page("redirect");
  UpdateSettingRequestMeta meta;
  // Uses & and <>, which are escaped in the JSON body, so reading the setting back shows that the
  // text survives encoding and decoding unchanged.
  meta.SetRedirect("https://example.com/?a=1&b=<2>");
  body.SetMeta(meta);
  auto [updated, presp,
        perr] = c->SettingsAPI.UpdateSetting(auth, std::string("default-site")).UpdateSettingRequest(body).Execute();
  ASSERT_FALSE(perr) << perr.Error();
  EXPECT_EQ(updated->GetValue().String, "redirect");
  // Reads the setting again, so the checks below cover what the server stored and not only what
  // the update echoed.
  auto [one, gresp, gerr] = c->SettingsAPI.GetSetting(auth, std::string("default-site")).Execute();
  ASSERT_FALSE(gerr) << gerr.Error();
  const Object stored = one->GetMeta().value_or(Object{});
  // AsString gives a pointer that is null when the value is not a string, so this has to hold
  // before the dereference below.
  ASSERT_NE(stored.at("redirect").AsString(), nullptr);
  EXPECT_EQ(*stored.at("redirect").AsString(), "https://example.com/?a=1&b=<2>");
  // The client sends this value without complaint, and it is the server that refuses it.
  EXPECT_EQ(c->SettingsAPI.UpdateSetting(auth, std::string("default-site"))
                .UpdateSettingRequest(Page("blank"))
                .Execute()
                .err.Error(),
            "400 Bad Request");
  EXPECT_EQ(c->SettingsAPI.GetSetting(auth, std::string("nothing")).Execute().err.Error(), "404 Not Found");

  auto host = NewCreate404HostRequest(std::vector<std::string>{"gone.example"});
  // Creates the one host that the report below must count, so it has to succeed before the report
  // is read.
  ASSERT_FALSE(c->Class404HostsAPI.Create404Host(auth).Create404HostRequest(*host).Execute().err);
  auto [report, rresp, rerr] = c->ReportsAPI.ReportsHosts(auth).Execute();
  ASSERT_FALSE(rerr) << rerr.Error();
  // One 404 host was created and no proxy host, so the counts are 1 and 0.
  EXPECT_EQ(GetDead(report.get()), 1);
  EXPECT_EQ(GetProxy(report.get()), 0);
}

}  // namespace
