// quorvane_proxy_host under the real terraform against the test server:
// the lifecycle, import, drift, plan-time validation and the failures of
// every call.
#include "tests/provider/proxy_host_fixture.h"

namespace proxy_host_test {
namespace {

struct HostConfig {
  std::string name = "h";
  int port = 8080;
  std::string scheme = "http";
  std::string enabled = "false";
  std::vector<std::string> locations = {"/api"};
  std::string extra;

  [[nodiscard]] std::string Text() const {
    std::string out = "resource \"quorvane_proxy_host\" \"" + name + "\" {\n"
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
      out += "    { path = \"" + path + "\", forward_scheme = \"https\", forward_host = \"api\", forward_port = 8443 },\n";
    }
    return out + "  ]\n}\n";
  }
};

// The state without `modified_on`, which the reads before a failed apply
// refresh (the switch after the create changed it).
json Settled(json state) {
  state.erase("modified_on");
  return state;
}

std::vector<std::string> Paths(const json& locations) {
  std::vector<std::string> out;
  for (const json& l : locations) out.push_back(l["path"]);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(ProxyHostAcceptance, CreateUpdateToggleDriftAndDestroy) {
  HostConfig config;
  Config(config.Text());
  Apply();
  json hosts = Hosts();
  ASSERT_EQ(hosts.size(), 1U);
  const json first = hosts[0];
  EXPECT_FALSE(first["enabled"]) << "the new host was disabled after its creation";
  EXPECT_EQ(first["forward_port"], 8080);
  EXPECT_EQ(Paths(first["locations"]), std::vector<std::string>{"/api"});
  json state = StateOf("quorvane_proxy_host.h");
  EXPECT_EQ(state["id"], first["id"]);
  EXPECT_EQ(state["enabled"], false);
  EXPECT_EQ(state["created_on"], first["created_on"]);
  EXPECT_TRUE(state["meta"].is_null());
  EXPECT_TRUE(state["certificate_id"].is_null());
  EXPECT_EQ(state["advanced_config"], "");
  PlansClean();

  // In place: the forward port and one more location.
  config.port = 9090;
  config.locations = {"/api", "/static"};
  Config(config.Text());
  Apply();
  const json updated = Host(first["id"]);
  EXPECT_EQ(updated["forward_port"], 9090);
  EXPECT_EQ(Paths(updated["locations"]), (std::vector<std::string>{"/api", "/static"}));
  EXPECT_FALSE(updated["enabled"]);
  state = StateOf("quorvane_proxy_host.h");
  EXPECT_EQ(state["id"], first["id"]);
  EXPECT_EQ(state["created_on"], first["created_on"]);
  EXPECT_EQ(state["modified_on"], updated["modified_on"]);
  PlansClean();

  for (const char* enabled : {"true", "false"}) {
    config.enabled = enabled;
    Config(config.Text());
    Apply();
    EXPECT_EQ(Host(first["id"])["enabled"], std::string(enabled) == "true") << enabled;
    PlansClean();
  }

  // Deleted on the server: planned for creation again.
  EXPECT_EQ(Call("DELETE", "/api/nginx/proxy-hosts/" + first["id"].dump()), true);
  const auto plan = Tf({"plan", "-detailed-exitcode"}, 2);
  EXPECT_NE(plan.out.find("Plan: 1 to add, 0 to change, 0 to destroy."), std::string::npos) << plan.out;
  Apply();
  hosts = Hosts();
  ASSERT_EQ(hosts.size(), 1U);
  EXPECT_NE(hosts[0]["id"], first["id"]);
  PlansClean();

  Tf({"destroy", "-auto-approve"});
  EXPECT_TRUE(Hosts().empty());
  EXPECT_TRUE(StateOf("quorvane_proxy_host.h").is_null());
}

TEST_F(ProxyHostAcceptance, ImportByDecimalId) {
  const json host = Call("POST", "/api/nginx/proxy-hosts",
                         json{{"domain_names", {"b.example", "a.example"}},
                              {"forward_scheme", "http"},
                              {"forward_host", "backend"},
                              {"forward_port", 8080},
                              {"meta", {{"nginx_online", true}}},
                              {"locations",
                               {{{"path", "/api"}, {"forward_scheme", "https"}, {"forward_host", "api"}, {"forward_port", 8443}}}}});
  HostConfig config;
  config.enabled = "true";
  Config(config.Text());

  struct Bad {
    std::string id, detail;
  };
  for (const Bad& bad : {Bad{"abc", "Could not convert id to number, got error: parsing \"abc\": invalid syntax"},
                         Bad{"1 ", "Could not convert id to number, got error: parsing \"1 \": invalid syntax"},
                         Bad{"99999999999999999999", "Could not convert id to number, got error: parsing "
                                                     "\"99999999999999999999\": value out of range"},
                         Bad{"0", "Unable to read proxy host, got error: hostID must be greater than 1"},
                         Bad{"77", "Unable to read proxy host, got error: 404 Not Found"}}) {
    const std::string err = Fails({"import", "quorvane_proxy_host.h", bad.id});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find(bad.detail), std::string::npos) << err;
  }
  EXPECT_TRUE(StateOf("quorvane_proxy_host.h").is_null());

  Tf({"import", "quorvane_proxy_host.h", "+" + host["id"].dump()});
  const json state = StateOf("quorvane_proxy_host.h");
  EXPECT_EQ(state["id"], host["id"]);
  EXPECT_EQ(state["owner_user_id"], 1);
  EXPECT_EQ(state["meta"], json({{"nginx_online", "true"}}));
  PlansClean();
}

// Validators reject bad values at plan time, each on its own attribute.
TEST_F(ProxyHostAcceptance, BadValuesFailThePlan) {
  HostConfig high;
  high.port = 70000;
  high.scheme = "ftp";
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
  const HostConfig copy{
      .name = "copy",
      .locations = {},
      .extra = "  owner_user_id  = quorvane_proxy_host.h.owner_user_id\n"
               "  locations = [{ path = \"/\", forward_scheme = \"ftp\", forward_host = \"x\", forward_port = 80 }]\n"};
  Config(HostConfig{}.Text() + set.Text() + copy.Text());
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

TEST_F(ProxyHostAcceptance, FailedCreateOrUpdateLosesNothing) {
  HostConfig config;
  Config(config.Text());
  struct Fault {
    json body;
    std::string detail;
  };
  for (const Fault& f : {Fault{nullptr, "Unable to create proxy host, got error: 500 Internal Server Error"},
                         Fault{"", "Unable to create proxy host, got error: the reply holds no proxy host"},
                         Fault{"{}", "Unable to create proxy host, got error: no value given for required property id"}}) {
    Plant("POST", "/api/nginx/proxy-hosts", f.body.is_null() ? 500 : 201, f.body);
    const std::string err = Fails({"apply", "-auto-approve"});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find(f.detail), std::string::npos) << err;
    EXPECT_TRUE(StateOf("quorvane_proxy_host.h").is_null()) << f.detail;
  }
  EXPECT_TRUE(Hosts().empty());

  Apply();
  const json before = StateOf("quorvane_proxy_host.h");
  const std::string path = "/api/nginx/proxy-hosts/" + before["id"].dump();
  config.port = 9999;
  Config(config.Text());
  for (const Fault& f : {Fault{nullptr, "Unable to update proxy host, got error: 500 Internal Server Error"},
                         Fault{"", "Unable to update proxy host, got error: the reply holds no proxy host"}}) {
    Plant("PUT", path, f.body.is_null() ? 500 : 200, f.body);
    const std::string err = Fails({"apply", "-auto-approve"});
    EXPECT_NE(err.find(f.detail), std::string::npos) << err;
    EXPECT_EQ(Settled(StateOf("quorvane_proxy_host.h")), Settled(before)) << f.detail;
  }
  Apply();
  EXPECT_EQ(StateOf("quorvane_proxy_host.h")["forward_port"], 9999);
  PlansClean();
}

TEST_F(ProxyHostAcceptance, FailedSwitchAfterCreateOrUpdate) {
  HostConfig config;
  Config(config.Text());
  Plant("POST", "/api/nginx/proxy-hosts/1/disable", 500);
  std::string err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Unable to update proxy host, got err: 500 Internal Server Error"), std::string::npos) << err;
  EXPECT_NE(err.find("enabled        = false"), std::string::npos) << "the error is on `enabled`: " << err;
  // The host exists: the state tracks its id alone, and the next apply
  // replaces it.
  const json tracked = StateOf("quorvane_proxy_host.h");
  EXPECT_EQ(tracked["id"], 1);
  EXPECT_TRUE(tracked["forward_host"].is_null() && tracked["enabled"].is_null()) << "only the id: " << tracked;
  Apply();
  json hosts = Hosts();
  ASSERT_EQ(hosts.size(), 1U);
  EXPECT_EQ(hosts[0]["id"], 2);
  EXPECT_FALSE(hosts[0]["enabled"]);

  config.enabled = "true";
  Config(config.Text());
  Plant("POST", "/api/nginx/proxy-hosts/2/enable", 200, "false");
  err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Unable to update proxy host, got err: unable to enable proxy host"), std::string::npos) << err;
  EXPECT_EQ(StateOf("quorvane_proxy_host.h")["enabled"], false) << "the prior state stays";
  Plant("POST", "/api/nginx/proxy-hosts/2/enable", 400, nullptr);
  err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Unable to update proxy host, got err: 400 Bad Request"), std::string::npos) << err;
  Apply();
  EXPECT_TRUE(Host(2)["enabled"]);
  PlansClean();
}

TEST_F(ProxyHostAcceptance, FailedReadAndDelete) {
  Config(HostConfig{}.Text());
  Apply();
  const json before = StateOf("quorvane_proxy_host.h");
  const std::string path = "/api/nginx/proxy-hosts/" + before["id"].dump();

  // A status other than 404 keeps the state.
  Plant("GET", path, 500);
  std::string err = Fails({"plan"});
  EXPECT_NE(err.find("Unable to read proxy host, got error: 500 Internal Server Error"), std::string::npos) << err;
  EXPECT_EQ(Settled(StateOf("quorvane_proxy_host.h")), Settled(before));

  struct Fault {
    int status;
    json body;
    std::string summary, detail;
  };
  for (const Fault& f : {Fault{200, "false", "Server Error", "Unable to delete proxy host."},
                         Fault{200, "", "Server Error", "Unable to delete proxy host."},
                         Fault{500, nullptr, "Client Error", "Unable to delete proxy host, got error: 500 Internal Server Error"}}) {
    Plant("DELETE", path, f.status, f.body);
    err = Fails({"destroy", "-auto-approve"});
    EXPECT_NE(err.find(f.summary), std::string::npos) << err;
    EXPECT_NE(err.find(f.detail), std::string::npos) << err;
    EXPECT_EQ(Settled(StateOf("quorvane_proxy_host.h")), Settled(before));
  }
  Tf({"destroy", "-auto-approve"});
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
  json state = StateOf("quorvane_proxy_host.h");
  EXPECT_EQ(state["certificate_id"], 0);
  EXPECT_EQ(state["access_list_id"], 0);
  EXPECT_EQ(state["locations"], json::array()) << "the default: a known empty set";
  PlansClean();
  Tf({"apply", "-refresh-only", "-auto-approve"});
  EXPECT_EQ(StateOf("quorvane_proxy_host.h")["certificate_id"], 0);

  // Left out again: planned null, applied null.
  config.extra.clear();
  Config(config.Text());
  Apply();
  state = StateOf("quorvane_proxy_host.h");
  EXPECT_TRUE(state["certificate_id"].is_null());
  EXPECT_TRUE(state["access_list_id"].is_null());
  PlansClean();
}

}  // namespace
}  // namespace proxy_host_test
