// quorvane_access_list under the real terraform against the test server, in
// what it does beyond every kind: passwords that the server keeps but never
// tells, carried from plan and state, never shown or logged; imports that
// plan the passwords alone; the directive's check; hosts behind the list.
#include <fstream>
#include <iterator>

#include "tests/provider/server_fixture.h"

namespace acceptance {
namespace {

// The server's own address for access lists, used to look at or create lists without going through
// Terraform.
const std::string kLists = "/api/nginx/access-lists";
const std::string kAddress = "quorvane_access_list.staff";

struct Entry {
  std::string username, password;
};

struct Rule {
  std::string address, directive;
};

// The resource `staff` with its entries and rules.
std::string ListConfig(const std::vector<Entry>& entries, const std::vector<Rule>& rules,
                       const std::string& extra = "") {
  // `extra` is pasted in as further lines of the resource block, so it needs its own indentation
  // and line end.
  std::string out = "resource \"quorvane_access_list\" \"staff\" {\n  name = \"staff\"\n" + extra;
  out += "  authorizations = [\n";
  for (const Entry& e : entries) {
    // Dumping through JSON adds the quotes and escapes any quote or backslash, so user names and
    // passwords can hold them. The rules below are pasted in plain.
    out += "    { username = " + json(e.username).dump() + ", password = " + json(e.password).dump() + " },\n";
  }
  out += "  ]\n  access = [\n";
  for (const Rule& r : rules) out += "    { address = \"" + r.address + "\", directive = \"" + r.directive + "\" },\n";
  return out + "  ]\n}\n";
}

// The first password has letters of two bytes each: 10 characters but 12 bytes. That tests the
// handling of lengths and the escaped form that a log may show.
const std::vector<Entry> kEntries{{"ana", "pässwörd-1"}, {"bo", "s3cret-2"}};
const std::vector<Rule> kRules{{"10.0.0.0/8", "allow"}, {"all", "deny"}};

class AccessListAcceptance : public ServerAcceptance {
 protected:
  // Whether the server's list holds the entry, as a host behind it checks.
  bool Holds(const json& id, const Entry& e) {
    const auto res = api.Post("/__test/access-lists/" + id.dump() + "/login",
                              json{{"username", e.username}, {"password", e.password}}.dump(), "application/json");
    // A failed connection, another status or any body but "true" all count as not held.
    return res && res->status == 200 && res->body == "true";
  }

  void ExpectHeld(const json& id, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) EXPECT_TRUE(Holds(id, e)) << e.username;
  }

  // The server's list with its entries and rules.
  json List(const json& id) { return Call("GET", kLists + "/" + id.dump() + "?expand=clients,items"); }

  // The passwords of the state's entries, by user name.
  std::map<std::string, json> StatePasswords() {
    std::map<std::string, json> out;
    const json state = StateOf(kAddress);
    // One entry is kept per user name, so for a user with two passwords the later one wins; the
    // test with such a user reads the array itself.
    for (const json& a : state["authorizations"]) out[a["username"]] = a["password"];
    return out;
  }
};

// A text holds none of the passwords, raw or JSON-escaped.
void ExpectNoPassword(const std::string& text, const std::vector<Entry>& entries, const std::string& what) {
  for (const Entry& e : entries) {
    // An empty text is found in every text, so an empty password cannot be searched for.
    if (e.password.empty()) continue;
    const std::string escaped = json(e.password).dump(-1, ' ', true);
    EXPECT_EQ(text.find(e.password), std::string::npos) << what << " shows " << e.username << "'s password";
    EXPECT_EQ(text.find(escaped.substr(1, escaped.size() - 2)), std::string::npos) << what << ", escaped";
  }
}

TEST_F(AccessListAcceptance, PasswordsReachTheServerAndNoOutputOrLog) {
  const auto log = ws.Dir() / "terraform.log";
  // Set on the workspace's own environment, so all the Terraform runs below write to the one log.
  ws.Env().Set("TF_LOG", "trace").Set("TF_LOG_PATH", log.string());
  Config(ListConfig(kEntries, kRules));
  const auto plan = Tf({"plan"});
  const auto apply = Tf({"apply", "-auto-approve"});
  const json state = StateOf(kAddress);
  ExpectHeld(state["id"], kEntries);
  EXPECT_EQ(StatePasswords(), (std::map<std::string, json>{{"ana", "pässwörd-1"}, {"bo", "s3cret-2"}}));
  EXPECT_EQ(state["access"].size(), 2U);
  const auto show = Tf({"show"});
  // With -detailed-exitcode Terraform exits with 0 only if nothing is left to change, so the
  // passwords in the state must match the configuration.
  const auto second = Tf({"plan", "-detailed-exitcode"});

  std::ifstream in(log);
  const std::string logged((std::istreambuf_iterator<char>(in)), {});
  // Shows that there is a log to search; an empty one would pass the password check without
  // proving anything.
  EXPECT_NE(logged.find("quorvane_access_list"), std::string::npos) << "the log was written";
  for (const auto& [what, text] :
       std::vector<std::pair<std::string, std::string>>{{"plan", plan.out + plan.err},
                                                        {"apply", apply.out + apply.err},
                                                        {"show", show.out + show.err},
                                                        {"second plan", second.out + second.err},
                                                        {"log", logged}}) {
    ExpectNoPassword(text, kEntries, what);
  }
  // The entries do appear in the plan, but masked, so the check above did not pass just because
  // they were left out.
  EXPECT_NE(plan.out.find("(sensitive value)"), std::string::npos) << plan.out;
}

// An empty password and one that begins with a character of several bytes
// come back from the hints as configured.
TEST_F(AccessListAcceptance, UpdateInPlaceKeepsEveryPassword) {
  Config(ListConfig(kEntries, kRules));
  Apply();
  const json id = StateOf(kAddress)["id"];

  const std::vector<Entry> more{{"ana", "pässwörd-1"}, {"bo", "s3cret-2"}, {"cy", ""}, {"dee", "ñandú"}};
  Config(ListConfig(more, {{"10.0.0.0/8", "deny"}, {"all", "deny"}}, "  satisfy_any = true\n"));
  // Exit code 2 means that the plan succeeded and has changes.
  const auto plan = Tf({"plan", "-detailed-exitcode"}, 2);
  EXPECT_NE(plan.out.find("0 to add, 1 to change, 0 to destroy"), std::string::npos) << plan.out;
  Apply();
  const json state = StateOf(kAddress);
  // The same id shows that the list was updated and not replaced, which matters to the hosts that
  // refer to it.
  EXPECT_EQ(state["id"], id) << "changed in place";
  EXPECT_EQ(state["satisfy_any"], true);
  EXPECT_EQ(StatePasswords(),
            (std::map<std::string, json>{{"ana", "pässwörd-1"}, {"bo", "s3cret-2"}, {"cy", ""}, {"dee", "ñandú"}}));
  ExpectHeld(id, more);
  const json list = List(id);
  EXPECT_EQ(list["satisfy_any"], true);
  ASSERT_EQ(list["clients"].size(), 2U);
  for (const json& rule : list["clients"]) EXPECT_EQ(rule["directive"], "deny");
  PlansClean();
  // A refresh reads the list from the server, which does not tell the passwords, so they must be
  // carried over from the state.
  Tf({"apply", "-refresh-only", "-auto-approve"});
  EXPECT_EQ(StatePasswords()["dee"], "ñandú") << "a refresh keeps the passwords";
  PlansClean();
}

// Two entries of one user name whose passwords differ in length each keep
// their own password.
TEST_F(AccessListAcceptance, OneUserWithTwoPasswords) {
  // Same user name and the lengths 5 and 11, so the name alone cannot tell which password belongs
  // to which entry.
  const std::vector<Entry> twice{{"ana", "short"}, {"ana", "much-longer"}};
  Config(ListConfig(twice, {}));
  Apply();
  ExpectHeld(StateOf(kAddress)["id"], twice);
  // Collected from the array and not through StatePasswords, whose map would hold only one of the
  // two. They are sorted because the order of a set means nothing.
  std::vector<std::string> passwords;
  const json state = StateOf(kAddress);
  for (const json& a : state["authorizations"]) passwords.push_back(a["password"]);
  std::sort(passwords.begin(), passwords.end());
  EXPECT_EQ(passwords, (std::vector<std::string>{"much-longer", "short"}));
  PlansClean();
}

TEST_F(AccessListAcceptance, ImportPlansOnlyThePasswords) {
  const std::vector<Entry> entries{{"ana", "pässwörd-1"}, {"cy", ""}};
  json items = json::array();
  // The server gets other passwords than the configuration has, "old-" in front of each. The end
  // of the test can then tell whether the apply really replaced them.
  for (const Entry& e : entries) items.push_back({{"username", e.username}, {"password", "old-" + e.password}});
  // Made straight through the API, so Terraform knows nothing of the list until it is imported.
  const json made = Call("POST", kLists,
                         {{"name", "staff"},
                          {"items", items},
                          {"clients", {{{"address", "all"}, {"directive", "deny"}}}}});
  Config(ListConfig(entries, {{"all", "deny"}}));
  Tf({"import", kAddress, made["id"].dump()});
  // The server does not tell passwords, so an import can only leave them null. The count after the
  // loop makes sure that there were entries to look at.
  for (const auto& [user, password] : StatePasswords()) EXPECT_TRUE(password.is_null()) << user;
  EXPECT_EQ(StatePasswords().size(), 2U);

  Tf({"plan", "-out=import.plan", "-detailed-exitcode"}, 2);
  const json planned = json::parse(Tf({"show", "-json", "import.plan"}).out);
  ASSERT_EQ(planned["resource_changes"].size(), 1U);
  const json change = planned["resource_changes"][0]["change"];
  // A plain update: an imported list must not be replaced just because its passwords are unknown
  // to Terraform.
  EXPECT_EQ(change["actions"], json({"update"}));
  // Copies, as the comparison takes members out of them; `change` stays whole for reading the
  // planned passwords further down.
  json before = change["before"];
  json after = change["after"];
  for (json* side : {&before, &after}) {
    for (json& a : (*side)["authorizations"]) a.erase("password");
    // The two sides may list the set's entries in different orders, so they are sorted before they
    // are compared.
    std::sort((*side)["authorizations"].begin(), (*side)["authorizations"].end());
  }
  // Planned unknown, as in every change.
  for (const char* computed : {"modified_on", "meta"}) {
    before.erase(computed);
    after.erase(computed);
  }
  EXPECT_EQ(before, after) << "only the passwords change";
  std::map<std::string, json> planned_passwords;
  for (const json& a : change["after"]["authorizations"]) planned_passwords[a["username"]] = a["password"];
  EXPECT_EQ(planned_passwords, (std::map<std::string, json>{{"ana", "pässwörd-1"}, {"cy", ""}}));

  Tf({"apply", "import.plan"});
  ExpectHeld(made["id"], entries);
  // The old password must stop working, which shows that the entry was replaced and not joined by
  // a second one.
  EXPECT_FALSE(Holds(made["id"], {"ana", "old-pässwörd-1"}));
  PlansClean();
}

TEST_F(AccessListAcceptance, ProxyHostBehindTheManagedList) {
  Config(ListConfig(kEntries, kRules) + R"(
resource "quorvane_proxy_host" "h" {
  domain_names   = ["intranet.example"]
  forward_scheme = "http"
  forward_host   = "backend"
  forward_port   = 8080
  access_list_id = quorvane_access_list.staff.id
}
)");
  Apply();
  const json id = StateOf(kAddress)["id"];
  // The expanded reply holds the list itself beside its id, so the check sees the link as the
  // server resolves it.
  const json host = Call("GET", "/api/nginx/proxy-hosts/" + StateOf("quorvane_proxy_host.h")["id"].dump() +
                                    "?expand=access_list");
  EXPECT_EQ(host["access_list_id"], id);
  EXPECT_EQ(host["access_list"]["name"], "staff");
  EXPECT_EQ(StateOf("quorvane_proxy_host.h")["access_list_id"], id);
  PlansClean();
  // The host refers to the list, so Terraform removes the host first and the list after it.
  Tf({"destroy", "-auto-approve"});
  EXPECT_TRUE(Call("GET", kLists).empty());
}

TEST_F(AccessListAcceptance, DirectiveIsCheckedAtPlanTime) {
  for (const std::string bad : {"permit", "Allow"}) {
    // The first rule is valid and only the second is bad, so each rule has to be checked. "Allow"
    // shows that case matters.
    Config(ListConfig(kEntries, {{"10.0.0.0/8", "allow"}, {"all", bad}}));
    const std::string err = Fails({"plan"});
    EXPECT_NE(err.find("Invalid Attribute Value"), std::string::npos) << err;
    // On the attribute, as far as terraform can point into a set.
    EXPECT_NE(err.find("access = ["), std::string::npos) << err;
    EXPECT_NE(err.find("Attribute access[...].directive value must be one of: \"allow\", \"deny\", got: \"" + bad +
                       "\"."),
              std::string::npos)
        << err;
  }
  // The plan failed before anything was made, on the server or in the state.
  EXPECT_TRUE(Call("GET", kLists).empty());
  EXPECT_TRUE(StateOf(kAddress).is_null());
}

// Left out, the entries and rules are empty sets and the flags false.
TEST_F(AccessListAcceptance, Defaults) {
  Config("resource \"quorvane_access_list\" \"staff\" {\n  name = \"staff\"\n}\n");
  Apply();
  const json state = StateOf(kAddress);
  // Empty sets and not nulls, so that the state agrees with the empty arrays that the server
  // returns and the next plan is clean.
  EXPECT_EQ(state["authorizations"], json::array());
  EXPECT_EQ(state["access"], json::array());
  EXPECT_EQ(state["pass_auth"], false);
  EXPECT_EQ(state["satisfy_any"], false);
  const json list = List(state["id"]);
  EXPECT_EQ(list["items"], json::array());
  EXPECT_EQ(list["clients"], json::array());
  PlansClean();
}

// The data sources show the hints, sensitive, and never a password.
TEST_F(AccessListAcceptance, DataSourcesHideTheHints) {
  Config(ListConfig(kEntries, kRules) + R"(
data "quorvane_access_list" "one" {
  id = quorvane_access_list.staff.id
}
data "quorvane_access_lists" "all" {
  depends_on = [quorvane_access_list.staff]
}
output "hints" {
  value     = [for a in data.quorvane_access_list.one.authorizations : a.password_hint]
  sensitive = true
}
)");
  Apply();
  // Terraform prints a sensitive output in full when it is asked for by name as JSON, so the hints
  // can be compared here.
  auto hints = json::parse(Tf({"output", "-json", "hints"}).out).get<std::vector<std::string>>();
  std::sort(hints.begin(), hints.end());
  // A hint is the first character followed by one star for each further byte: "s3cret-2" gives an
  // s and 7 stars, and "pässwörd-1", with its 12 bytes, a p and 11 stars.
  EXPECT_EQ(hints, (std::vector<std::string>{"p***********", "s*******"}));

  // Terraform marks a set with a sensitive member sensitive as a whole.
  const json shown = json::parse(ws.ShowJson());
  for (const json& r : shown["values"]["root_module"]["resources"]) {
    // The managed list is in the same module and is skipped; only the two data sources are checked
    // here.
    if (r["mode"] != "data") continue;
    const json& sensitive = r["sensitive_values"];
    if (r["type"] == "quorvane_access_list") {
      EXPECT_EQ(sensitive["authorizations"], true);
      // One empty object per rule, meaning that neither of the two has a sensitive member.
      EXPECT_EQ(sensitive["access"], json::parse("[{}, {}]")) << "the rules are not sensitive";
    } else {
      EXPECT_EQ(sensitive["access_lists"], true) << sensitive;
    }
  }
  const auto human = Tf({"show"});
  // The human-readable output must hide even the hint, since it gives away the first character and
  // the length of a password.
  EXPECT_EQ(human.out.find("s*******"), std::string::npos) << human.out;

  // An output that is not marked sensitive is refused.
  Config(ListConfig(kEntries, kRules) + R"(
data "quorvane_access_lists" "all" {}
output "all" {
  value = data.quorvane_access_lists.all.access_lists
}
)");
  EXPECT_NE(Fails({"plan"}).find("Output refers to sensitive values"), std::string::npos);
}

}  // namespace
}  // namespace acceptance
