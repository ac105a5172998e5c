// quorvane_user, quorvane_user_me and quorvane_users under the real terraform
// against the test server's users.
#include "tests/provider/kit.h"

namespace acceptance {
namespace {

TEST_F(ServerAcceptance, UserDataSourcesMatchTheServer) {
  Config(R"(
data "quorvane_user" "viewer" {
  id = 2
}
data "quorvane_user_me" "me" {}
data "quorvane_users" "all" {}

output "viewer" {
  value = data.quorvane_user.viewer
}
output "me" {
  value = data.quorvane_user_me.me
}
output "all" {
  value = data.quorvane_users.all.users
}
)");
  Apply();
  // terraform wraps each output in an object that also tells its type and sensitivity, so the data
  // sits under "value".
  const json out = json::parse(Tf({"output", "-json"}).out);
  const json users = Call("GET", "/api/users?expand=permissions");
  ASSERT_EQ(users.size(), 2U);
  // The comparisons below take whole objects, so this makes sure that permissions are part of
  // them.
  ASSERT_TRUE(users[1]["permissions"].is_object());
  EXPECT_EQ(out["viewer"]["value"], users[1]) << "the disabled user, with no roles";
  EXPECT_EQ(out["me"]["value"], users[0]) << "the token's user";
  json all = out["all"]["value"];
  // The server's list is compared as it came, so only the data source's is sorted by id.
  std::sort(all.begin(), all.end(), [](const json& a, const json& b) { return a["id"] < b["id"]; });
  EXPECT_EQ(all, users);
  PlansClean();
}

TEST_F(ServerAcceptance, UserDataSourceFailures) {
  // Ids are not checked by the provider: the server answers for 0 too.
  for (const char* id : {"0", "9"}) {
    Config("data \"quorvane_user\" \"u\" {\n  id = " + std::string(id) + "\n}\n");
    // The id is known, so terraform reads the data source while planning and no apply is needed.
    const std::string err = Fails({"plan"});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find("Unable to read user, got error: 404 Not Found"), std::string::npos) << id << ": " << err;
  }

  // A null `body` makes Plant leave the member out, so the server sends its own error object; an
  // empty string is not null and is planted as the raw body.
  struct Fault {
    std::string config, path;
    int status;
    json body;
    std::string detail;
  };
  const std::string me = "data \"quorvane_user_me\" \"me\" {}\n";
  for (const Fault& f : {
           Fault{me, "/api/users/me", 500, nullptr, "Unable to read user, got error: 500 Internal Server Error"},
           Fault{me, "/api/users/me", 200, "", "Unable to read user, got error: the reply holds no user"},
           Fault{"data \"quorvane_users\" \"all\" {}\n", "/api/users", 500, nullptr,
                 "Unable to read users, got error: 500 Internal Server Error"},
       }) {
    Config(f.config);
    // Planted for one request, so a plan that never sent it would succeed, and Fails would report
    // that.
    Plant("GET", f.path, f.status, f.body);
    const std::string err = Fails({"plan"});
    EXPECT_NE(err.find(f.detail), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace acceptance
