// Every kind of server object under the real terraform against the test
// server: the lifecycle with the toggle where the kind has one, import,
// drift, the failures of every call, configured zero ids, and the data
// sources.
#include "tests/provider/kit.h"

namespace acceptance {
namespace {

// Takes the base by value, so a shared constant such as kHostDefaults stays as it is. On a key in
// both, `more` wins, and the merge is shallow: a nested object or array is replaced whole, not
// combined.
json With(json base, const json& more) {
  base.update(more);
  return base;
}

// The test server creates hosts disabled: the default `enabled` toggles a
// new object on, and the update toggles it off.
TEST_P(KindAcceptance, CreateUpdateDriftAndDestroy) {
  Config(Resource(k.base, "true"));
  Apply();
  json objects = Objects();
  ASSERT_EQ(objects.size(), 1U);
  // A copy, because `objects` is read again after the recreation and the new id is then compared
  // with this one.
  const json first = objects[0];
  // The guard matters for access as well: `first` is const, and operator[] on a const json object
  // requires the key to exist.
  if (k.toggleable) {
    EXPECT_TRUE(first["enabled"]) << "the new object was enabled after its creation";
  }
  // The configuration leaves these options out, so this checks the values that the server ends up
  // with for them.
  for (const auto& [name, value] : k.defaults.items()) EXPECT_EQ(first[name], value) << name;
  // Not const on purpose: for a kind that lacks an attribute, operator[] then gives null instead
  // of being undefined. The access list's `enabled` thus equals json() below.
  json state = StateOf(address);
  EXPECT_EQ(state["id"], first["id"]);
  EXPECT_EQ(state["enabled"], k.toggleable ? json(true) : json());
  EXPECT_EQ(state["created_on"], first["created_on"]);
  EXPECT_EQ(state["owner_user_id"], 1);
  EXPECT_TRUE(state["meta"].is_null());
  // The server holds 0 for a certificate that was left out, as k.defaults says, but the state must
  // show null, or it would disagree with a configuration that does not mention it.
  EXPECT_TRUE(state["certificate_id"].is_null());
  EXPECT_EQ(Unheld(address, Shown(first)), std::vector<std::string>{});
  PlansClean();

  // In place, toggled off.
  Config(Resource(k.changed, "false"));
  Apply();
  // Read from the server and not from the state, so that an update recorded but not sent would
  // show.
  const json updated = Object(first["id"]);
  for (const auto& [name, value] : k.changes.items()) EXPECT_EQ(updated[name], value) << name;
  if (k.toggleable) {
    EXPECT_FALSE(updated["enabled"]);
  }
  state = StateOf(address);
  // The same id and creation time show that the object was updated and not replaced; only the
  // modification time moves.
  EXPECT_EQ(state["id"], first["id"]);
  EXPECT_EQ(state["enabled"], k.toggleable ? json(false) : json());
  EXPECT_EQ(state["created_on"], first["created_on"]);
  EXPECT_NE(state["modified_on"], first["modified_on"]);
  EXPECT_EQ(Unheld(address, Shown(updated)), std::vector<std::string>{});
  PlansClean();

  // Deleted on the server: planned for creation again.
  EXPECT_EQ(Call("DELETE", PathOf(first["id"])), true);
  // With -detailed-exitcode terraform exits with 0 for no changes, 1 for an error and 2 for a plan
  // with changes, hence the expected 2.
  const auto plan = Tf({"plan", "-detailed-exitcode"}, 2);
  EXPECT_NE(plan.out.find("Plan: 1 to add, 0 to change, 0 to destroy."), std::string::npos) << plan.out;
  Apply();
  objects = Objects();
  ASSERT_EQ(objects.size(), 1U);
  // A different id proves that a new object was made; the state does not merely repeat the old
  // one.
  EXPECT_NE(objects[0]["id"], first["id"]);
  PlansClean();

  Tf({"destroy", "-auto-approve"});
  EXPECT_TRUE(Objects().empty());
  EXPECT_TRUE(StateOf(address).is_null());
}

TEST_P(KindAcceptance, ImportByDecimalId) {
  // Made past terraform, as an object that the state does not know yet. Its meta holds a boolean,
  // to see how the import renders it.
  const json made = Call("POST", k.path, With(k.body, {{"meta", {{"nginx_online", true}}}}));
  Config(Resource(k.base, "false"));

  struct Bad {
    std::string id, detail;
  };
  // The first three fail as numbers: a word, a trailing space that is not trimmed, and twenty
  // digits, which exceed the 64-bit maximum of 9223372036854775807. The last two are numbers: 0 is
  // refused as an id, and 77 is an id that no object has.
  for (const Bad& bad : {Bad{"abc", "Could not convert id to number, got error: parsing \"abc\": invalid syntax"},
                         Bad{"1 ", "Could not convert id to number, got error: parsing \"1 \": invalid syntax"},
                         Bad{"99999999999999999999",
                             "Could not convert id to number, got error: parsing "
                             "\"99999999999999999999\": value out of range"},
                         Bad{"0", "Unable to read " + k.noun + ", got error: " + k.idName + " must be greater than 1"},
                         Bad{"77", "Unable to read " + k.noun + ", got error: 404 Not Found"}}) {
    const std::string err = Fails({"import", address, bad.id});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find(bad.detail), std::string::npos) << err;
  }
  // The failed imports must leave the address free, because terraform refuses to import into one
  // that the state already holds.
  EXPECT_TRUE(StateOf(address).is_null());

  // A leading "+" is part of the decimal form.
  std::string plus = "+";
  plus += made["id"].dump();
  // For id 1 the argument is "+1"; the state below must hold the plain number.
  Tf({"import", address, plus});
  const json state = StateOf(address);
  EXPECT_EQ(state["id"], made["id"]);
  EXPECT_EQ(state["owner_user_id"], 1);
  EXPECT_EQ(state["created_on"], made["created_on"]);
  // The meta attribute is a map of strings, so the server's boolean true arrives as the text
  // "true".
  EXPECT_EQ(state["meta"], json({{"nginx_online", "true"}}));
  EXPECT_EQ(Unheld(address, Shown(Object(made["id"]))), std::vector<std::string>{});
  PlansClean();
}

TEST_P(KindAcceptance, FailedCreateOrUpdateLosesNothing) {
  Config(Resource(k.base, "true"));
  // A null body selects the error status at the Plant calls below; any other body goes out with
  // the success status. So one case is a refused call, and the others are accepted calls whose
  // reply cannot be used.
  struct Fault {
    json body;
    std::string detail;
  };
  for (const Fault& f :
       {Fault{nullptr, "Unable to create " + k.noun + ", got error: 500 Internal Server Error"},
        Fault{"", "Unable to create " + k.noun + ", got error: the reply holds no " + k.noun},
        Fault{"{}", "Unable to create " + k.noun + ", got error: no value given for required property id"}}) {
    // A planted reply serves one call and stands in for the server's own handling: no object is
    // made, and the Apply after the loop reaches the same path and succeeds.
    Plant("POST", k.path, f.body.is_null() ? 500 : 201, f.body);
    const std::string err = Fails({"apply", "-auto-approve"});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find(f.detail), std::string::npos) << err;
    EXPECT_TRUE(StateOf(address).is_null()) << f.detail;
  }
  EXPECT_TRUE(Objects().empty());

  Apply();
  const json before = StateOf(address);
  Config(Resource(k.changed, "true"));
  for (const Fault& f : {Fault{nullptr, "Unable to update " + k.noun + ", got error: 500 Internal Server Error"},
                         Fault{"", "Unable to update " + k.noun + ", got error: the reply holds no " + k.noun}}) {
    Plant("PUT", PathOf(before["id"]), f.body.is_null() ? 500 : 200, f.body);
    const std::string err = Fails({"apply", "-auto-approve"});
    EXPECT_NE(err.find(f.detail), std::string::npos) << err;
    // A failed update must leave the old values in the state; otherwise the next plan would see no
    // difference and the change would be lost. The Apply after the loop relies on this to send it.
    EXPECT_EQ(Settled(StateOf(address)), Settled(before)) << f.detail;
  }
  Apply();
  for (const auto& [name, value] : k.changes.items()) EXPECT_EQ(StateOf(address)[name], value) << name;
  PlansClean();
}

TEST_P(KindAcceptance, FailedToggleAfterCreateOrUpdate) {
  // Skipped rather than passed, so the report shows that a kind without a toggle was not tested
  // here.
  if (!k.toggleable) GTEST_SKIP() << "no toggle";
  Config(Resource(k.base, "true"));
  // The path names id 1 before the object exists: a fresh server numbers its objects from 1.
  // Creating then succeeds, and just the enabling call that follows it fails.
  Plant("POST", k.path + "/1/enable", 500);
  std::string err = Fails({"apply", "-auto-approve"});
  // The toggle's messages say "got err:" where those of the other calls say "got error:"; the
  // match is exact, so the two forms must not be mixed up.
  EXPECT_NE(err.find("Unable to update " + k.noun + ", got err: 500 Internal Server Error"), std::string::npos) << err;
  EXPECT_NE(err.find("enabled = true"), std::string::npos) << "the error is on `enabled`: " << err;
  // The object exists: the state tracks its id alone, and the next apply
  // replaces it.
  const json tracked = StateOf(address);
  EXPECT_EQ(tracked["id"], 1);
  EXPECT_TRUE(tracked["created_on"].is_null() && tracked["enabled"].is_null()) << "only the id: " << tracked;
  Apply();
  json objects = Objects();
  // One object with id 2 means that the half-made object 1 was deleted and not left behind on the
  // server.
  ASSERT_EQ(objects.size(), 1U);
  EXPECT_EQ(objects[0]["id"], 2);
  EXPECT_TRUE(objects[0]["enabled"]);

  Config(Resource(k.base, "false"));
  // A success status is not enough: the reply false means that the server did not do it, and this
  // must be reported like a failed call.
  Plant("POST", k.path + "/2/disable", 200, "false");
  err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Unable to update " + k.noun + ", got err: unable to disable " + k.noun), std::string::npos)
      << err;
  // Unlike after a failed creation, there is a complete earlier state to keep. It still says true,
  // so the next apply tries the toggle again.
  EXPECT_EQ(StateOf(address)["enabled"], true) << "the prior state stays";
  Plant("POST", k.path + "/2/disable", 400, nullptr);
  err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Unable to update " + k.noun + ", got err: 400 Bad Request"), std::string::npos) << err;
  Apply();
  EXPECT_FALSE(Object(2)["enabled"]);
  PlansClean();
}

TEST_P(KindAcceptance, FailedReadAndDelete) {
  Config(Resource(k.base, "true"));
  Apply();
  const json before = StateOf(address);
  const std::string path = PathOf(before["id"]);

  // A status other than 404 keeps the state.
  Plant("GET", path, 500);
  // A plan refreshes first and so reads the object. If a 500 were taken for a missing object, as a
  // 404 is, terraform would plan to create a second one.
  std::string err = Fails({"plan"});
  EXPECT_NE(err.find("Unable to read " + k.noun + ", got error: 500 Internal Server Error"), std::string::npos) << err;
  EXPECT_EQ(Settled(StateOf(address)), Settled(before));

  struct Fault {
    int status;
    json body;
    std::string summary, detail;
  };
  // The summary tells the two sorts of failure apart: "Server Error" when the call succeeded but
  // its reply was not true, "Client Error" when the call itself failed.
  for (const Fault& f :
       {Fault{200, "false", "Server Error", "Unable to delete " + k.noun + "."},
        Fault{200, "", "Server Error", "Unable to delete " + k.noun + "."},
        Fault{500, nullptr, "Client Error", "Unable to delete " + k.noun + ", got error: 500 Internal Server Error"}}) {
    Plant("DELETE", path, f.status, f.body);
    err = Fails({"destroy", "-auto-approve"});
    EXPECT_NE(err.find(f.summary), std::string::npos) << err;
    EXPECT_NE(err.find(f.detail), std::string::npos) << err;
    // The object must stay tracked after a failed deletion, or the destroy after the loop would
    // have nothing to delete.
    EXPECT_EQ(Settled(StateOf(address)), Settled(before));
  }
  Tf({"destroy", "-auto-approve"});
  EXPECT_TRUE(Objects().empty());
}

// The server writes 0 for "no certificate"; a configured 0 must come back as
// 0, or terraform rejects the result.
TEST_P(KindAcceptance, ConfiguredZeroCertificateStaysZero) {
  // The server's defaults double as the test for whether a kind has a certificate at all; the
  // access list's have no such key.
  if (!k.defaults.contains("certificate_id")) GTEST_SKIP() << "no certificate";
  Config(Resource(k.base + "  certificate_id = 0\n", "true"));
  Apply();
  EXPECT_EQ(StateOf(address)["certificate_id"], 0);
  PlansClean();
  // A refresh-only apply writes what it reads to the state. The server's 0 could mean null or 0,
  // so the read must go by the 0 that the state already holds.
  Tf({"apply", "-refresh-only", "-auto-approve"});
  EXPECT_EQ(StateOf(address)["certificate_id"], 0);

  // Left out again: planned null, applied null.
  Config(Resource(k.base, "true"));
  Apply();
  EXPECT_TRUE(StateOf(address)["certificate_id"].is_null());
  PlansClean();
}

// The server shows "no certificate" as 0, the state as null: after an
// import, a configured 0 plans a change in place that the apply records
// without a call.
TEST_P(KindAcceptance, ImportWithAConfiguredZeroCertificate) {
  if (!k.defaults.contains("certificate_id")) GTEST_SKIP() << "no certificate";
  const json made = Call("POST", k.path, k.body);
  // Configured as disabled because the server creates hosts so; the certificate is then the one
  // difference left to plan.
  Config(Resource(k.base + "  certificate_id = 0\n", "false"));
  Tf({"import", address, made["id"].dump()});
  // An import has no earlier 0 to go by, so the server's 0 becomes null.
  EXPECT_TRUE(StateOf(address)["certificate_id"].is_null());
  const auto plan = Tf({"plan", "-out=import.plan", "-detailed-exitcode"}, 2);
  EXPECT_NE(plan.out.find("Plan: 0 to add, 1 to change, 0 to destroy."), std::string::npos) << plan.out;
  // Called for its effect: it empties the record of calls, so that the next Seen reports those of
  // the apply alone. Applying a saved plan does not refresh first, so no read appears there
  // either.
  Seen();
  Tf({"apply", "import.plan"});
  EXPECT_TRUE(Seen(k.path).empty()) << "nothing to send";
  const json state = StateOf(address);
  EXPECT_EQ(state["id"], made["id"]);
  EXPECT_EQ(state["certificate_id"], 0);
  // An unchanged modification time confirms from the other side that the server's object was not
  // written.
  EXPECT_EQ(state["modified_on"], made["modified_on"]);
  EXPECT_EQ(Unheld(address, Shown(Object(made["id"]))), std::vector<std::string>{});
  PlansClean();
}

TEST_P(KindAcceptance, DataSourcesMatchTheServer) {
  // Outputs are marked sensitive: some kinds show sensitive attributes.
  const std::string list = "data \"" + k.listType + "\" \"all\" {}\noutput \"all\" {\n  value = data." + k.listType +
                           ".all." + k.listAttribute + "\n  sensitive = true\n}\n";
  Config(list);
  Apply();
  // An empty array and not null, so that expressions over the output work when there are no
  // objects.
  EXPECT_EQ(json::parse(Tf({"output", "-json", "all"}).out), json::array()) << "none: a known empty set";

  // Starts from the required fields and lays the optional ones over them. The meta then mixes a
  // boolean, a null and a string, the forms that a map of strings has to cope with.
  json rich = k.body;
  rich.update(k.rich);
  rich["meta"] = json{{"nginx_online", true}, {"nginx_err", nullptr}, {"name", "x"}};
  const json a = Call("POST", k.path, rich);
  const json b = Call("POST", k.path, k.body);
  if (k.toggleable) {
    // Only the first object is enabled, so the list below must show each object's own flag and not
    // one value for both.
    ASSERT_EQ(Call("POST", PathOf(a["id"]) + "/enable"), true);
  }

  Config("data \"" + k.type + "\" \"a\" {\n  id = " + a["id"].dump() + "\n}\noutput \"a\" {\n  value = data." + k.type +
         ".a\n  sensitive = true\n}\n" + list);
  Apply();
  const json out = json::parse(Tf({"output", "-json"}).out);
  json shownA = Shown(Object(a["id"]));
  // A null entry of meta is expected to keep its key with a null value, not to vanish from the
  // map.
  shownA["meta"]["nginx_err"] = nullptr;
  EXPECT_EQ(Sorted(out["a"]["value"]), shownA);

  json all = out["all"]["value"];
  ASSERT_EQ(all.size(), 2U);
  // The order of a set's elements carries no meaning, so they are sorted by id; the object created
  // first then comes first.
  std::sort(all.begin(), all.end(), [](const json& x, const json& y) { return x["id"] < y["id"]; });
  EXPECT_EQ(Sorted(all[0]), shownA);
  EXPECT_EQ(Sorted(all[1]), Shown(Object(b["id"])));
  if (k.toggleable) {
    EXPECT_EQ(all[1]["enabled"], false) << "the server's flag";
  }
}

TEST_P(KindAcceptance, DataSourceFailures) {
  struct Case {
    std::string id, detail;
  };
  // On a fresh server no object has id 5, so that case reaches the 404. The messages use readNoun,
  // which differs from noun for the dead host: "404 host".
  for (const Case& c :
       {Case{"0", "Unable to read " + k.readNoun + ", got error: " + k.idName + " must be greater than 1"},
        Case{"5", "Unable to read " + k.readNoun + ", got error: 404 Not Found"}}) {
    Config("data \"" + k.type + "\" \"o\" {\n  id = " + c.id + "\n}\n");
    const std::string err = Fails({"plan"});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find(c.detail), std::string::npos) << err;
  }
  Config("data \"" + k.listType + "\" \"all\" {}\n");
  Plant("GET", k.path, 500);
  const std::string err = Fails({"plan"});
  EXPECT_NE(err.find("Unable to read " + k.nouns + ", got error: 500 Internal Server Error"), std::string::npos) << err;
}

// The values that the server holds for options left out of a host's configuration. The dead host
// uses them as they are, the other two hosts add their own. The certificate_id key also decides
// whether the two tests of a zero certificate run.
const json kHostDefaults{{"ssl_forced", false},    {"hsts_enabled", false}, {"hsts_subdomains", false},
                         {"http2_support", false}, {"advanced_config", ""}, {"certificate_id", 0}};

// A kind's fields must fit together. `base` ends in a newline, since tests append a line to it.
// `changed` repeats `base` with other options, and `changes` lists the same differences in JSON.
// `body` and `rich` use the server's names, which can differ from the configuration's: the access
// list's `access` is `clients` there. Some bodies list the domain names in another order than
// `base`, so comparisons must not depend on it. The function at the end names each instance after
// its kind; names must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindAcceptance,
    ::testing::Values(
        Kind{.name = "ProxyHost",
             .type = "quorvane_proxy_host",
             .listType = "quorvane_proxy_hosts",
             .listAttribute = "proxy_hosts",
             .noun = "proxy host",
             .nouns = "proxy hosts",
             .readNoun = "proxy host",
             .path = "/api/nginx/proxy-hosts",
             .idName = "hostID",
             .base = "  domain_names   = [\"a.example\", \"b.example\"]\n  forward_scheme = \"http\"\n"
                     "  forward_host   = \"backend\"\n  forward_port   = 8080\n",
             .changed = "  domain_names   = [\"a.example\", \"b.example\"]\n  forward_scheme = \"http\"\n"
                        "  forward_host   = \"backend\"\n  forward_port   = 9090\n",
             .defaults = With(kHostDefaults, {{"block_exploits", false},
                                              {"caching_enabled", false},
                                              {"allow_websocket_upgrade", false},
                                              {"access_list_id", 0},
                                              {"locations", json::array()}}),
             .changes = {{"forward_port", 9090}},
             .body = {{"domain_names", {"b.example", "a.example"}},
                      {"forward_scheme", "http"},
                      {"forward_host", "backend"},
                      {"forward_port", 8080}},
             .rich = {{"certificate_id", 7},
                      {"access_list_id", 4},
                      {"ssl_forced", true},
                      {"advanced_config", "# a"},
                      {"locations",
                       {{{"path", "/x"}, {"forward_scheme", "http"}, {"forward_host", "x"}, {"forward_port", 81}},
                        {{"path", "/y"},
                         {"forward_scheme", "http"},
                         {"forward_host", "y"},
                         {"forward_port", 82},
                         {"advanced_config", "y;"}}}}}},
        Kind{.name = "RedirectionHost",
             .type = "quorvane_redirection_host",
             .listType = "quorvane_redirection_hosts",
             .listAttribute = "redirection_hosts",
             .noun = "redirection host",
             .nouns = "redirection hosts",
             .readNoun = "redirection host",
             .path = "/api/nginx/redirection-hosts",
             .idName = "hostID",
             .base = "  domain_names        = [\"old.example\"]\n  forward_domain_name = \"new.example\"\n",
             .changed = "  domain_names        = [\"old.example\"]\n  forward_domain_name = \"new.example\"\n"
                        "  forward_http_code   = 308\n  preserve_path       = false\n",
             .defaults = With(kHostDefaults, {{"forward_http_code", 300},
                                              {"forward_scheme", "auto"},
                                              {"preserve_path", true},
                                              {"block_exploits", false}}),
             .changes = {{"forward_http_code", 308}, {"preserve_path", false}},
             .body = {{"domain_names", {"old.example"}},
                      {"forward_http_code", 300},
                      {"forward_scheme", "auto"},
                      {"forward_domain_name", "new.example"}},
             .rich = {{"certificate_id", 7}, {"forward_scheme", "https"}, {"http2_support", true}}},
        Kind{.name = "DeadHost",
             .type = "quorvane_dead_host",
             .listType = "quorvane_dead_hosts",
             .listAttribute = "dead_hosts",
             .noun = "dead host",
             .nouns = "dead hosts",
             .readNoun = "404 host",
             .path = "/api/nginx/dead-hosts",
             .idName = "hostID",
             .base = "  domain_names = [\"gone.example\", \"lost.example\"]\n",
             .changed = "  domain_names = [\"gone.example\", \"lost.example\"]\n  ssl_forced   = true\n",
             .defaults = kHostDefaults,
             .changes = {{"ssl_forced", true}},
             .body = {{"domain_names", {"lost.example", "gone.example"}}},
             .rich = {{"certificate_id", 7}, {"hsts_enabled", true}, {"advanced_config", "return 404;"}}},
        Kind{.name = "Stream",
             .type = "quorvane_stream",
             .listType = "quorvane_streams",
             .listAttribute = "streams",
             .noun = "stream",
             .nouns = "streams",
             .readNoun = "stream",
             .path = "/api/nginx/streams",
             .idName = "streamID",
             .base = "  incoming_port   = 9000\n  forwarding_host = \"backend\"\n  forwarding_port = 80\n",
             .changed = "  incoming_port   = 9000\n  forwarding_host = \"backend\"\n  forwarding_port = 80\n"
                        "  udp_forwarding  = true\n",
             .defaults = {{"tcp_forwarding", true}, {"udp_forwarding", false}, {"certificate_id", 0}},
             .changes = {{"udp_forwarding", true}},
             .body = {{"incoming_port", 9000}, {"forwarding_host", "backend"}, {"forwarding_port", 80}},
             .rich = {{"certificate_id", 7}, {"tcp_forwarding", false}, {"udp_forwarding", true}}},
        Kind{.name = "AccessList",
             .type = "quorvane_access_list",
             .listType = "quorvane_access_lists",
             .listAttribute = "access_lists",
             .noun = "access list",
             .nouns = "access lists",
             .readNoun = "access list",
             .path = "/api/nginx/access-lists",
             .idName = "listID",
             .base = "  name   = \"staff\"\n  access = [{ address = \"10.0.0.0/8\", directive = \"allow\" }]\n",
             .changed =
                 "  name        = \"staff\"\n  access      = [{ address = \"10.0.0.0/8\", directive = \"allow\" }]\n"
                 "  satisfy_any = true\n",
             .defaults = {{"satisfy_any", false}, {"pass_auth", false}, {"items", json::array()}},
             .changes = {{"satisfy_any", true}},
             .body = {{"name", "staff"}, {"clients", {{{"address", "10.0.0.0/8"}, {"directive", "allow"}}}}},
             .rich =
                 {{"pass_auth", true},
                  {"items", {{{"username", "ana"}, {"password", "pässwörd"}}, {{"username", "bo"}, {"password", ""}}}},
                  {"clients",
                   {{{"address", "10.0.0.0/8"}, {"directive", "allow"}}, {{"address", "all"}, {"directive", "deny"}}}}},
             .toggleable = false,
             .expand = "clients,items"}),
    [](const ::testing::TestParamInfo<Kind>& info) { return info.param.name; });

}  // namespace
}  // namespace acceptance
