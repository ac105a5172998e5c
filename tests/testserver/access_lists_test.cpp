// The test server's access lists as a client meets them: passwords kept but
// shown only as hints, entries and rules under the expansion, updates that
// keep what the body leaves out, and the checks of a body.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/testserver/harness.h"

namespace {

using nlohmann::json;
using testsupport::LocalQuorvane;

const std::string kLists = "/api/nginx/access-lists";

// Keeps the raw text beside the parsed body, so that a test can search the whole reply for a
// string wherever it stands. Status 0 means that no reply came.
struct Reply {
  int status = 0;
  std::string text;
  json body;
};

// A server and a client that carries a valid token.
class AccessLists : public ::testing::Test {
 protected:
  AccessLists() : client_("127.0.0.1", server_.Port()) {
    const auto res = client_.Post("/api/tokens", R"({"identity":"admin@example.com","secret":"test-password"})",
                                  "application/json");
    headers_ = {{"Authorization", "Bearer " + json::parse(res->body)["token"].get<std::string>()}};
  }

  Reply Get(const std::string& path) { return Of(client_.Get(path, headers_)); }
  Reply Post(const std::string& path, const std::string& body) {
    return Of(client_.Post(path, headers_, body, "application/json"));
  }
  Reply Put(const std::string& path, const std::string& body) {
    return Of(client_.Put(path, headers_, body, "application/json"));
  }
  Reply Delete(const std::string& path) { return Of(client_.Delete(path, headers_)); }

  // The hint of each entry of a reply list, by user name.
  static std::map<std::string, std::string> Hints(const json& list) {
    // Keyed by user name, so of two entries with the same name the later one wins. Lists with
    // repeated names have to be checked by index instead.
    std::map<std::string, std::string> out;
    for (const json& item : list["items"]) out[item["username"].get<std::string>()] = item["hint"];
    return out;
  }

 private:
  // Turns a transport failure into a failed expectation and an empty Reply, so the test goes on to
  // its own checks. Parsing without exceptions gives a discarded JSON value for a body that is not
  // JSON, rather than ending the test with a throw.
  static Reply Of(const httplib::Result& res) {
    EXPECT_TRUE(res);
    if (!res) return {};
    return {res->status, res->body, json::parse(res->body, nullptr, false)};
  }

  // Has to stay declared before client_: members are initialised in this order, and client_ needs
  // the port of a server that already exists. Destruction runs the other way, so the client goes
  // first.
  LocalQuorvane server_;
  httplib::Client client_;
  httplib::Headers headers_;
};

// The passwords start with or contain characters of one, two, three and four bytes in UTF-8, and
// one is empty, so that a hint counted in characters or cut inside a character shows up.
// "pass_auth" is left out on purpose to test its default.
const char* const kStaff = R"({"name": "staff", "satisfy_any": true,
  "items": [{"username": "alice", "password": "secret"}, {"username": "bob", "password": "ñandú"},
            {"username": "carl", "password": "p€ss"}, {"username": "dan", "password": "😀x"},
            {"username": "eve", "password": ""}],
  "clients": [{"address": "10.0.0.0/8", "directive": "allow"}, {"address": "all", "directive": "deny"}]})";

TEST_F(AccessLists, KeepPasswordsButShowOnlyHints) {
  const Reply created = Post(kLists, kStaff);
  ASSERT_EQ(created.status, 201) << created.text;
  const json& list = created.body;
  EXPECT_EQ(list["id"], 1);
  EXPECT_EQ(list["name"], "staff");
  EXPECT_EQ(list["satisfy_any"], true);
  EXPECT_EQ(list["pass_auth"], false) << "a left-out switch is false";
  EXPECT_EQ(list["meta"], json::object());
  EXPECT_EQ(list["owner_user_id"], 1);
  EXPECT_TRUE(list["created_on"].is_string() && list["modified_on"].is_string());

  // The hint has the password's byte length and first character.
  const std::map<std::string, std::string> passwords{
      {"alice", "secret"}, {"bob", "ñandú"}, {"carl", "p€ss"}, {"dan", "😀x"}, {"eve", ""}};
  // Worked in bytes: "ñandú" takes 2+1+1+1+2 = 7, so its hint is the two bytes of "ñ" and five
  // stars. "p€ss" takes 1+3+1+1 = 6, giving "p" and five stars. "😀x" takes 4+1 = 5, giving the
  // emoji and one star.
  EXPECT_EQ(Hints(list), (std::map<std::string, std::string>{
                             {"alice", "s*****"}, {"bob", "ñ*****"}, {"carl", "p*****"}, {"dan", "😀*"}, {"eve", ""}}));
  for (const json& item : list["items"]) {
    EXPECT_EQ(item["password"], "") << "present, as the reply model requires, but empty";
    // std::string::size counts bytes, which is why this comparison also holds for the passwords
    // outside ASCII.
    EXPECT_EQ(item["hint"].get<std::string>().size(), passwords.at(item["username"].get<std::string>()).size());
    EXPECT_EQ(item["access_list_id"], 1);
    for (const char* member : {"id", "created_on", "modified_on", "meta"}) EXPECT_TRUE(item.contains(member));
    EXPECT_FALSE(item.contains("owner_user_id"));
  }
  ASSERT_EQ(list["clients"].size(), 2U);
  EXPECT_EQ(list["clients"][0]["address"], "10.0.0.0/8");
  EXPECT_EQ(list["clients"][0]["directive"], "allow");
  EXPECT_EQ(list["clients"][1]["access_list_id"], 1);
  EXPECT_EQ(list["clients"][1]["meta"], json::object());

  // Reads show the same hints; no reply holds a password.
  const Reply one = Get(kLists + "/1?expand=clients%2Citems");
  // Reads through the collection as well as the single list, since the two replies could differ in
  // what they reveal.
  const Reply all = Get(kLists + "?expand=items");
  EXPECT_EQ(Hints(one.body), Hints(list));
  EXPECT_EQ(Hints(all.body[0]), Hints(list));
  for (const Reply* reply : {&created, &one, &all}) {
    for (const auto& [user, password] : passwords) {
      // An empty password has to be skipped: searching for an empty string finds it at position 0
      // of any text, so the expectation would fail for eve.
      if (!password.empty()) {
        EXPECT_EQ(reply->text.find(password), std::string::npos) << user;
      }
    }
  }

  // What it keeps is what a host behind the list checks.
  const auto login = [this](const std::string& list, const std::string& user, const std::string& password) {
    // Building the body with json rather than by hand takes care of quoting. The list id is a
    // string because it goes straight into the path.
    return Post("/__test/access-lists/" + list + "/login", json{{"username", user}, {"password", password}}.dump());
  };
  // Includes eve, whose empty password has to be accepted as a match.
  for (const auto& [user, password] : passwords) EXPECT_EQ(login("1", user, password).body, true) << user;
  // Differs from the stored password in the case of one letter, so the comparison must be exact.
  EXPECT_EQ(login("1", "alice", "Secret").body, false);
  EXPECT_EQ(login("1", "bob", "secret").body, false) << "another entry's password";
  // The server is new for this test and has created one list, so id 2 does not exist. That is a
  // 404, unlike the wrong passwords above, which get a reply of false.
  EXPECT_EQ(login("2", "alice", "secret").status, 404);
}

TEST_F(AccessLists, EntriesRulesAndOwnerOnlyUnderTheExpansion) {
  ASSERT_EQ(Post(kLists, kStaff).status, 201);
  const Reply plain = Get(kLists + "/1");
  ASSERT_EQ(plain.status, 200);
  // The members are checked for absence, not for being empty: a client can then tell a list
  // without entries from a reply that was not expanded.
  for (const char* member : {"items", "clients", "owner"}) EXPECT_FALSE(plain.body.contains(member)) << member;

  const Reply expanded = Get(kLists + "/1?expand=clients%2Citems");
  EXPECT_EQ(expanded.body["items"].size(), 5U);
  EXPECT_EQ(expanded.body["clients"].size(), 2U);
  EXPECT_FALSE(expanded.body.contains("owner"));
  EXPECT_EQ(Get(kLists + "/1?expand=owner").body["owner"]["email"], "admin@example.com");

  // The comma stands unescaped here and as %2C in the request above; both forms must split into
  // the same two names.
  const Reply all = Get(kLists + "?expand=clients,items");
  ASSERT_EQ(all.status, 200);
  ASSERT_EQ(all.body.size(), 1U);
  EXPECT_EQ(all.body[0]["items"].size(), 5U);
  EXPECT_FALSE(Get(kLists).body[0].contains("items"));

  // One unknown name refuses the whole request, even beside a valid one as in "items,certificate".
  // Both the collection and the single list are tried.
  for (const std::string& path : {kLists + "?expand=permissions", kLists + "/1?expand=items,certificate"}) {
    const Reply refused = Get(path);
    EXPECT_EQ(refused.status, 400) << path;
    EXPECT_EQ(refused.body["error"]["code"], 400) << path;
  }
}

TEST_F(AccessLists, UpdateKeepsWhatTheBodyLeavesOut) {
  ASSERT_EQ(Post(kLists, kStaff).status, 201);
  const Reply renamed = Put(kLists + "/1", R"({"name": "renamed", "pass_auth": true})");
  ASSERT_EQ(renamed.status, 200) << renamed.text;
  EXPECT_EQ(renamed.body["name"], "renamed");
  EXPECT_EQ(renamed.body["pass_auth"], true);
  // Was set to true at creation. An update that filled left-out switches with the default of false
  // would fail here.
  EXPECT_EQ(renamed.body["satisfy_any"], true);
  // Counting through the map works because the five user names differ.
  EXPECT_EQ(Hints(renamed.body).size(), 5U) << "entries kept";
  EXPECT_EQ(renamed.body["clients"].size(), 2U) << "rules kept";

  // Given lists replace all of their kind, empty ones included.
  const Reply replaced = Put(
      kLists + "/1", R"({"items": [{"username": "zed", "password": "zz"}, {"username": "zed", "password": "yyy"}],
                             "clients": []})");
  ASSERT_EQ(replaced.status, 200) << replaced.text;
  EXPECT_EQ(replaced.body["name"], "renamed");
  // Two entries may share a user name, and both are kept in the order given. Hints() would merge
  // them into one, so the hints are read by index: "zz" gives "z*" and "yyy" gives "y**".
  ASSERT_EQ(replaced.body["items"].size(), 2U);
  EXPECT_EQ(replaced.body["items"][0]["hint"], "z*");
  EXPECT_EQ(replaced.body["items"][1]["hint"], "y**");
  EXPECT_EQ(replaced.body["clients"], json::array());
  EXPECT_EQ(Get(kLists + "/1?expand=clients,items").body["items"], replaced.body["items"]);
  // An empty object is a valid update that changes nothing, while the same body is refused for a
  // creation because the name is missing.
  EXPECT_EQ(Put(kLists + "/1", "{}").status, 200);
}

TEST_F(AccessLists, RefuseBadBodiesAndStoreNothing) {
  // Gives the updates below an existing target, so that their 400 comes from the body and not from
  // a missing list. Its name is checked again at the end.
  ASSERT_EQ(Post(kLists, R"({"name": "first"})").status, 201);
  struct Case {
    bool create;
    const char* body;
    const char* message;  // empty: any
  };
  // Cases with create set are posted as new lists; the others update list 1. The creation cases
  // that test another member carry a valid name, so that the missing name is not what refuses
  // them.
  for (const Case& k : {
           Case{true, "not json", "Invalid JSON body"},
           Case{true, "[]", "the body must be an object"},
           Case{true, "{}", "\"name\" is required"},
           Case{true, R"({"name": 5})", "\"name\" has the wrong type"},
           Case{true, R"({"name": "n", "owner": {}})", "\"owner\" is not allowed"},
           Case{true, R"({"name": "n", "satisfy_any": "yes"})", ""},
           Case{true, R"({"name": "n", "items": {}})", ""},
           Case{true, R"({"name": "n", "items": [1]})", "\"items\" element: must be an object"},
           Case{true, R"({"name": "n", "items": [{"password": "x"}]})", "\"items\" element: \"username\" is required"},
           Case{true, R"({"name": "n", "items": [{"username": "u", "password": 1}]})", ""},
           Case{true, R"({"name": "n", "items": [{"username": "u", "hint": "u"}]})", ""},
           Case{true, R"({"name": "n", "clients": [{"address": "a", "directive": "Allow"}]})",
                "\"clients\" element: \"directive\" must be allow or deny"},
           Case{true, R"({"name": "n", "clients": [{"directive": "deny"}]})", ""},
           Case{true, R"({"name": "n", "clients": [{"address": null, "directive": "deny"}]})", ""},
           Case{false, R"({"meta": {}})", "\"meta\" is not allowed"},
           Case{false, R"({"name": null})", ""},
           Case{false, R"({"items": [{"username": "u"}], "clients": [{"address": "a"}]})", ""},
       }) {
    const Reply reply = k.create ? Post(kLists, k.body) : Put(kLists + "/1", k.body);
    EXPECT_EQ(reply.status, 400) << k.body;
    EXPECT_EQ(reply.body["error"]["code"], 400) << k.body;
    // Looks at the first character, which is the terminating zero for an empty message; such cases
    // check the status and the error code alone.
    if (*k.message) {
      EXPECT_EQ(reply.body["error"]["message"], k.message) << k.body;
    }
  }
  const Reply all = Get(kLists + "?expand=clients,items");
  // Still one list with its first name and no children: refused creations added nothing, and
  // refused updates did not store the part of their body that was valid.
  ASSERT_EQ(all.body.size(), 1U);
  EXPECT_EQ(all.body[0]["name"], "first");
  EXPECT_EQ(all.body[0]["items"], json::array());
  EXPECT_EQ(all.body[0]["clients"], json::array());
}

TEST_F(AccessLists, DeleteRemovesTheListAndItsChildren) {
  // The second id has twenty digits and is larger than a 64-bit integer can hold. It must be
  // answered like an unknown id, not as a server error. The body of the update is valid, so the
  // 404 can come from the id alone.
  for (const std::string& path : {kLists + "/9", kLists + "/99999999999999999999"}) {
    EXPECT_EQ(Get(path).status, 404) << path;
    EXPECT_EQ(Put(path, R"({"name": "x"})").status, 404) << path;
    EXPECT_EQ(Delete(path).status, 404) << path;
  }
  ASSERT_EQ(Post(kLists, kStaff).status, 201);
  const Reply deleted = Delete(kLists + "/1");
  EXPECT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.body, true);
  EXPECT_EQ(Get(kLists + "/1").status, 404);
  EXPECT_EQ(Get(kLists).body, json::array());

  const Reply next = Post(kLists, R"({"name": "next", "items": [{"username": "u", "password": "p"}]})");
  // The id of the deleted list is not given out again, so a stale reference to list 1 cannot reach
  // the new list.
  EXPECT_EQ(next.body["id"], 2);
  EXPECT_EQ(Hints(next.body), (std::map<std::string, std::string>{{"u", "p"}})) << "none of the old entries";
  // The old list had two rules; one showing up here would mean that they outlived it.
  EXPECT_EQ(next.body["clients"], json::array());
}

TEST_F(AccessLists, ProxyHostExpansionShowsTheListWithoutPasswords) {
  // The list comes first, so that its id 1 is there for the host to refer to.
  ASSERT_EQ(Post(kLists, kStaff).status, 201);
  ASSERT_EQ(Post("/api/nginx/proxy-hosts", R"({"domain_names": ["a.example"], "forward_scheme": "http",
                                              "forward_host": "backend", "forward_port": 80, "access_list_id": 1})")
                .status,
            201);
  const Reply host = Get("/api/nginx/proxy-hosts/1?expand=access_list");
  ASSERT_EQ(host.status, 200) << host.text;
  EXPECT_EQ(host.body["access_list"]["name"], "staff");
  EXPECT_EQ(host.body["access_list"]["satisfy_any"], true);
  EXPECT_FALSE(host.body["access_list"].contains("items"));
  // Searches the whole reply for alice's password, which would also catch it outside the expanded
  // list.
  EXPECT_EQ(host.text.find("secret"), std::string::npos);
}

}  // namespace
