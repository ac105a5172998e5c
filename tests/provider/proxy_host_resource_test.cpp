// quorvane_proxy_host under the real terraform against the test server, in
// what it does beyond every kind: custom locations, its validators and the
// access list's id.
#include "tests/provider/server_fixture.h"

namespace acceptance {
namespace {

// Takes proxy hosts through creation, change, refusal and refresh, comparing the server's objects
// with terraform's state. A test fills a HostConfig, writes its text as the workspace's
// configuration, and then applies it or expects a failure. Changing that same HostConfig and
// writing it again makes the next step an update of the same resource. The clean plan after an
// apply shows that what was stored matches what was configured; the failure tests check instead
// that no host was created.
class ProxyHostAcceptance : public ServerAcceptance {
 protected:
  json Hosts() { return Call("GET", "/api/nginx/proxy-hosts"); }
  json Host(const json& id) { return Call("GET", "/api/nginx/proxy-hosts/" + id.dump()); }
};

// Holds the parts of one resource block that the tests vary. The defaults form a valid host with
// one location, so a test sets only what it is about.
struct HostConfig {
  std::string name = "h";
  int port = 8080;
  std::string scheme = "http";
  std::string enabled = "false";
  std::vector<std::string> locations = {"/api"};
  // Whole configuration lines, each with its own line break, placed inside the block before the
  // locations.
  std::string extra;

  // Builds the block in order: fixed and varied attributes, then extra, then the locations.
  // Nothing is escaped or checked, so bad values reach terraform as they are.
  [[nodiscard]] std::string Text() const {
    std::string out = "resource \"quorvane_proxy_host\" \"" + name +
                      "\" {\n"
                      "  domain_names   = [\"a.example\", \"b.example\"]\n"
                      "  forward_scheme = \"" +
                      scheme +
                      "\"\n"
                      "  forward_host   = \"backend\"\n"
                      "  forward_port   = " +
                      std::to_string(port) + "\n  enabled        = " + enabled + "\n" + extra;
    // No locations: the attribute is left out, for its default.
    if (locations.empty()) return out + "}\n";
    out += "  locations = [\n";
    for (const auto& path : locations) {
      // Each entry ends in a comma, the last one too, which Terraform's list syntax accepts.
      out += "    { path = \"" + path +
             "\", forward_scheme = \"https\", forward_host = \"api\", forward_port = 8443 },\n";
    }
    return out + "  ]\n}\n";
  }
};

// Locations are a set, so the paths are sorted to compare them with a list written in alphabetical
// order.
std::vector<std::string> Paths(const json& locations) {
  std::vector<std::string> out;
  for (const json& l : locations) out.push_back(l["path"]);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(ProxyHostAcceptance, LocationsChangeInPlace) {
  HostConfig config;
  Config(config.Text());
  Apply();
  const json first = Hosts().at(0);
  EXPECT_EQ(Paths(first["locations"]), std::vector<std::string>{"/api"});
  PlansClean();

  config.locations = {"/api", "/static"};
  Config(config.Text());
  Apply();
  // Reading by the first id matters: a host that had been replaced instead of updated would no
  // longer be found under it.
  const json updated = Host(first["id"]);
  EXPECT_EQ(Paths(updated["locations"]), (std::vector<std::string>{"/api", "/static"}));
  EXPECT_EQ(StateOf("quorvane_proxy_host.h")["id"], first["id"]);
  PlansClean();

  config.locations = {};
  Config(config.Text());
  Apply();
  EXPECT_TRUE(Host(first["id"])["locations"].empty()) << "left out: the default, no locations";
  // The state must hold a known empty set and not null, or it would differ from the default.
  EXPECT_EQ(StateOf("quorvane_proxy_host.h")["locations"], json::array());
  PlansClean();
}

// Validators reject bad values at plan time, each on its own attribute.
TEST_F(ProxyHostAcceptance, BadValuesFailThePlan) {
  // The two resources cover both sides of the port range 1 to 65535: 70000 and 0 on the hosts, and
  // 65536, just past the end, in a location.
  HostConfig high;
  high.port = 70000;
  high.scheme = "ftp";
  // Without its valid location, this host can report errors only for its top-level attributes.
  high.locations = {};
  const std::string text = high.Text() + R"(
resource "quorvane_proxy_host" "zero" {
  domain_names   = ["z.example"]
  forward_scheme = "https"
  forward_host   = "backend"
  forward_port   = 0
  locations = [{ path = "/", forward_scheme = "HTTP", forward_host = "x", forward_port = 65536 }]
}
)";
  Config(text);
  const std::string err = Fails({"plan"});
  // All messages must come from one plan, so a bad value must not hide the others. The last three
  // texts are the source lines terraform quotes, which show that each error points at its own
  // attribute.
  for (const char* expected : {
           "Attribute forward_port value must be between 1 and 65535, got: 70000.",
           "Attribute forward_port value must be between 1 and 65535, got: 0.",
           "Attribute forward_scheme value must be one of: \"http\", \"https\", got: \"ftp\".",
           "Attribute locations[...].forward_scheme value must be one of: \"http\", \"https\", got: \"HTTP\".",
           "Attribute locations[...].forward_port value must be between 1 and 65535, got: 65536.",
           "forward_port   = 70000",
           "forward_port   = 0",
           "forward_scheme = \"ftp\"",
       }) {
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
  }
  EXPECT_TRUE(Hosts().empty());
}

TEST_F(ProxyHostAcceptance, ValidateRefusesReadOnlyValuesAndNamesNestedAttributes) {
  // Each resource on its own: Terraform validates no resource that refers
  // to one that failed.
  const HostConfig set{.name = "set", .locations = {}, .extra = "  id             = 5\n  created_on     = \"x\"\n"};
  // The empty list keeps Text() from writing a locations attribute, since extra already brings one
  // and a block may not set an attribute twice. The owner's id comes from the valid host and is
  // unknown until that host is created.
  const HostConfig copy{
      .name = "copy",
      .locations = {},
      .extra =
          "  owner_user_id  = quorvane_proxy_host.h.owner_user_id\n"
          "  locations = [{ path = \"/\", forward_scheme = \"ftp\", forward_host = \"x\", forward_port = 80 }]\n"};
  Config(HostConfig{}.Text() + set.Text() + copy.Text());
  // Counted before and after, the requests show that validation works from the configuration
  // alone, without even a login.
  const auto before = server.ReadStats().requests;
  const std::string err = Fails({"validate"});
  for (const char* expected : {
           "Invalid Configuration for Read-Only Attribute",
           "Attribute id is read-only",
           "Attribute created_on is read-only",
           "Remove the configuration line that sets it.",
           "id             = 5",
           "created_on     = \"x\"",
           // unknown while validating, and still a value
           "Attribute owner_user_id is read-only",
           "owner_user_id  = quorvane_proxy_host.h.owner_user_id",
           "Attribute locations[...].forward_scheme value must be one of: \"http\", \"https\", got: \"ftp\".",
           "with quorvane_proxy_host.copy,",
           "locations = [{ path",
       }) {
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
  }
  EXPECT_EQ(server.ReadStats().requests, before);
  EXPECT_TRUE(Hosts().empty());
}

// The server writes 0 for "no certificate" and "no access list"; a
// configured 0 must come back as 0, or terraform rejects the result.
TEST_F(ProxyHostAcceptance, ConfiguredZeroIdsStayZero) {
  HostConfig config;
  config.locations = {};
  config.extra = "  certificate_id = 0\n  access_list_id = 0\n";
  Config(config.Text());
  Apply();
  // The server's answer is 0 whether the ids were configured as 0 or left out, so the state can
  // tell the two apart only by what was configured.
  json state = StateOf("quorvane_proxy_host.h");
  EXPECT_EQ(state["certificate_id"], 0);
  EXPECT_EQ(state["access_list_id"], 0);
  EXPECT_EQ(state["locations"], json::array()) << "the default: a known empty set";
  PlansClean();
  // A refresh reads the host again without changing it. The 0 must survive that too, or the next
  // plan would show a difference between null and the configured 0.
  Tf({"apply", "-refresh-only", "-auto-approve"});
  EXPECT_EQ(StateOf("quorvane_proxy_host.h")["certificate_id"], 0);

  // Left out again: planned null, applied null.
  config.extra.clear();
  // The same resource now goes from 0 to null, although the server writes 0 in both cases.
  Config(config.Text());
  Apply();
  state = StateOf("quorvane_proxy_host.h");
  EXPECT_TRUE(state["certificate_id"].is_null());
  EXPECT_TRUE(state["access_list_id"].is_null());
  // The nulls must also hold when the plan reads the server's zeros again.
  PlansClean();
}

}  // namespace
}  // namespace acceptance
