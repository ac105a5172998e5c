// Every example configuration is valid for the provider's schemas, in
// terraform's canonical format, and applies and destroys against the test
// server with the objects that it reads present.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "tests/provider/server_fixture.h"
#include "tests/support/terraform.h"
#include "tests/testserver/key_pairs.h"

namespace {

namespace fs = std::filesystem;
using acceptance::json;

// QUORVANE_SOURCE_DIR is a macro set by the build, so the tests find the examples whatever
// directory they are started from.
const fs::path kExamples = fs::path(QUORVANE_SOURCE_DIR) / "examples";

// A file that cannot be opened gives an empty string rather than an error, so callers that need
// content must check for it.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The examples of components: one folder per resource, data source and
// ephemeral resource, each validated alone against an empty provider block.
TEST(Examples, EveryComponentExampleValidates) {
  const fs::path& root = kExamples;
  size_t validated = 0;
  // Iterating a group folder that does not exist throws, which fails the test instead of skipping
  // the group.
  for (const char* group : {"resources", "data-sources", "ephemeral-resources"}) {
    for (const auto& folder : fs::directory_iterator(root / group)) {
      std::string config;
      for (const auto& file : fs::directory_iterator(folder.path())) {
        // Terraform ignores the order of blocks across a folder, so the files can be joined in
        // whatever order the iterator gives them. The added newline keeps a file without a final
        // line break from running into the next one.
        if (file.path().extension() == ".tf") config += ReadFile(file.path()) + "\n";
      }
      // Each .tf file adds at least its newline, so an empty string means that the folder holds no
      // .tf file at all. The ASSERT ends the whole test there, while the EXPECT on the exit code
      // lets the remaining folders be validated.
      ASSERT_FALSE(config.empty()) << folder.path();
      testsupport::TerraformWorkspace ws;
      ws.WriteConfig(testsupport::RequiredProvidersBlock() + "provider \"quorvane\" {}\n\n" + config);
      // validate checks the configuration against the schemas without configuring the provider, so
      // no server or login is needed.
      const auto r = ws.Run({"validate"});
      EXPECT_EQ(r.exit_code, 0) << folder.path() << ":\n" << r.out << r.err;
      ++validated;
    }
  }
  // A lower bound, so that a loop that found few or no folders cannot pass by having checked
  // nothing.
  EXPECT_GE(validated, 10U);
}

TEST(Examples, AreFormatted) {
  const fs::path& root = kExamples;
  // With -check, terraform leaves the files alone and exits non-zero if one of them would change;
  // -diff prints the change for the failure message. fmt only parses, so no workspace or init is
  // needed.
  const auto r = testsupport::Run({"terraform", "fmt", "-check", "-recursive", "-diff", "-no-color", root.string()},
                                  testsupport::Environment::Inherit());
  EXPECT_EQ(r.exit_code, 0) << "not formatted (terraform fmt -recursive examples):\n" << r.out << r.err;
}

// Declared ahead because the two types need each other: Example's setUp takes the fixture, and the
// fixture takes Example as its parameter type.
class ExampleAcceptance;

// One row of the table below. The rows use designated initializers, which must follow the order of
// these members. setUp defaults to a function that does nothing rather than to an empty
// std::function, since the test calls it unchecked and an empty one would throw.
struct Example {
  std::string folder;  // under examples/
  // Makes the objects that the example reads and sets its variables.
  std::function<void(ExampleAcceptance&)> setUp = [](ExampleAcceptance&) {};
  // The folder has its own terraform and provider blocks.
  bool standalone = false;
};

// GoogleTest finds this by argument-dependent lookup and names the folder in its messages;
// otherwise it would print the parameter as raw bytes.
void PrintTo(const Example& e, std::ostream* os) { *os << e.folder; }

// The using-declarations make the base's helpers public here, because the table's setUp functions
// are lambdas outside the class.
class ExampleAcceptance : public acceptance::ServerAcceptance, public ::testing::WithParamInterface<Example> {
 public:
  using ServerAcceptance::Call;
  using ServerAcceptance::server;
  using ServerAcceptance::ws;

  // An object made by `body` at `path` with the id, those made before it
  // deleted again.
  json MakeAt(const std::string& path, const json& body, int id) {
    // Examples name fixed ids, so objects are made until the server's counter reaches the wanted
    // one. For id 3 on a server that starts at 1, objects 1 and 2 are made and deleted and 3 is
    // returned. This relies on the server not giving a deleted id out again.
    for (;;) {
      json made = Call("POST", path, body);
      // An id already past the wanted one also ends the loop, since later ids would not come back
      // down; the expectation then reports it. So does a reply that is not an object.
      if (!made.is_object() || made["id"] >= id) {
        EXPECT_EQ(made["id"], id) << path;
        return made;
      }
      Call("DELETE", path + "/" + made["id"].dump());
    }
  }
  // Terraform takes an input variable's value from TF_VAR_ plus its name. The value stays in the
  // workspace's environment, so the later plan and destroy see it as well as the apply.
  void Var(const std::string& name, const std::string& value) { ws.Env().Set("TF_VAR_" + name, value); }

  // The example's files as the workspace's configuration: with the provider
  // block for the test server, or as they are for a folder with its own.
  void UseExample(const Example& e) {
    std::string config;
    for (const auto& file : fs::directory_iterator(kExamples / e.folder)) {
      if (file.path().extension() != ".tf") continue;
      if (e.standalone) {
        // Kept under its own name, so that it lies beside the files that setUp has already written
        // to the workspace.
        ws.WriteFile(file.path().filename().string(), ReadFile(file.path()));
      } else {
        config += ReadFile(file.path()) + "\n";
      }
    }
    // Called once, after the loop, with the text of all the files together.
    if (!e.standalone) Config(config);
  }
};

// In these initializers a list of pairs that start with a string becomes a JSON object, and a
// braced single string becomes an array of one.
const json kLetsencrypt{{"provider", "letsencrypt"},
                        {"domain_names", {"app.example.com"}},
                        {"meta", {{"letsencrypt_email", "ops@example.com"}, {"letsencrypt_agree", true}}}};
const json kProxyHost{{"domain_names", {"app.example.com"}},
                      {"forward_scheme", "http"},
                      {"forward_host", "10.0.0.12"},
                      {"forward_port", 8080}};
const json kRedirectionHost{{"domain_names", {"old.example.com"}},
                            {"forward_domain_name", "new.example.com"},
                            {"forward_http_code", 301},
                            {"forward_scheme", "https"}};
const json kStream{{"incoming_port", 5432}, {"forwarding_host", "10.0.0.20"}, {"forwarding_port", 5432}};
// The extra braces around the user make items an array that holds one object.
const json kAccessList{{"name", "staff"}, {"items", {{{"username", "alice"}, {"password", "pw"}}}}};

// Without a trailing slash, because MakeAt appends "/" and the id to delete an object.
const std::string kLists = "/api/nginx/access-lists";
const std::string kCertificates = "/api/nginx/certificates";
const std::string kDeadHosts = "/api/nginx/dead-hosts";
const std::string kProxyHosts = "/api/nginx/proxy-hosts";
const std::string kRedirectionHosts = "/api/nginx/redirection-hosts";
const std::string kStreams = "/api/nginx/streams";

// Every folder, with the objects that its page says it reads.
const std::vector<Example> kEveryExample{
    {.folder = "data-sources/quorvane_access_list",
     .setUp = [](ExampleAcceptance& t) { t.MakeAt(kLists, kAccessList, 3); }},
    {.folder = "data-sources/quorvane_access_lists",
     .setUp = [](ExampleAcceptance& t) { t.Call("POST", kLists, kAccessList); }},
    {.folder = "data-sources/quorvane_certificate",
     .setUp = [](ExampleAcceptance& t) { t.MakeAt(kCertificates, kLetsencrypt, 7); }},
    {.folder = "data-sources/quorvane_certificates",
     .setUp =
         [](ExampleAcceptance& t) {
           // One certificate of each provider, so that an output that selects either kind is not
           // empty, which the test would reject.
           t.Call("POST", kCertificates, kLetsencrypt);
           t.Call("POST", kCertificates, {{"provider", "other"}, {"nice_name", "custom"}});
         }},
    {.folder = "data-sources/quorvane_dead_host",
     .setUp = [](ExampleAcceptance& t) { t.MakeAt(kDeadHosts, {{"domain_names", {"retired.example.com"}}}, 42); }},
    {.folder = "data-sources/quorvane_dead_hosts",
     .setUp = [](ExampleAcceptance& t) { t.Call("POST", kDeadHosts, {{"domain_names", {"retired.example.com"}}}); }},
    {.folder = "data-sources/quorvane_proxy_host",
     .setUp = [](ExampleAcceptance& t) { t.MakeAt(kProxyHosts, kProxyHost, 42); }},
    {.folder = "data-sources/quorvane_proxy_hosts",
     .setUp = [](ExampleAcceptance& t) { t.Call("POST", kProxyHosts, kProxyHost); }},
    {.folder = "data-sources/quorvane_redirection_host",
     .setUp = [](ExampleAcceptance& t) { t.MakeAt(kRedirectionHosts, kRedirectionHost, 42); }},
    {.folder = "data-sources/quorvane_redirection_hosts",
     .setUp = [](ExampleAcceptance& t) { t.Call("POST", kRedirectionHosts, kRedirectionHost); }},
    {.folder = "data-sources/quorvane_settings"},
    {.folder = "data-sources/quorvane_stream", .setUp = [](ExampleAcceptance& t) { t.MakeAt(kStreams, kStream, 42); }},
    {.folder = "data-sources/quorvane_streams",
     .setUp = [](ExampleAcceptance& t) { t.Call("POST", kStreams, kStream); }},
    // The test server's second user is the disabled one.
    {.folder = "data-sources/quorvane_user"},
    {.folder = "data-sources/quorvane_user_me"},
    {.folder = "data-sources/quorvane_users"},
    {.folder = "data-sources/quorvane_version"},
    {.folder = "ephemeral-resources/quorvane_user_token"},
    // Its URL pointed at the test server, and a data source that makes
    // terraform log in with the block's user and password.
    {.folder = "provider",
     .setUp =
         [](ExampleAcceptance& t) {
           // Terraform merges a file whose name ends in _override.tf into the matching block, so
           // only url is replaced and the example's other arguments stay in force.
           t.ws.WriteFile("test_override.tf", "provider \"quorvane\" {\n  url = \"" + t.server.URL() + "\"\n}\n");
           t.ws.WriteFile("check.tf", "data \"quorvane_version\" \"check\" {}\n");
           t.Var("quorvane_password", t.server.Config().users.front().second);
         },
     .standalone = true},
    {.folder = "quickstart",
     .setUp =
         [](ExampleAcceptance& t) {
           const auto& [user, password] = t.server.Config().users.front();
           // The address and login reach the provider through the environment, so the example's
           // files are used unchanged.
           t.ws.Env()
               .Set("QUORVANE_URL", t.server.URL())
               .Set("QUORVANE_USERNAME", user)
               .Set("QUORVANE_PASSWORD", password);
         },
     .standalone = true},
    {.folder = "resources/quorvane_access_list",
     .setUp = [](ExampleAcceptance& t) { t.Var("staff_password", "s3cret"); }},
    {.folder = "resources/quorvane_certificate_custom",
     .setUp =
         [](ExampleAcceptance& t) {
           // Both variables come from the same pair, so the key belongs to the certificate.
           const auto pair = testsupport::SelfSigned("app.example.com", "DNS:app.example.com");
           t.Var("app_certificate", pair.certificate);
           t.Var("app_certificate_key", pair.key);
         }},
    {.folder = "resources/quorvane_certificate_letsencrypt",
     .setUp = [](ExampleAcceptance& t) { t.Var("dns_credentials", "dns-token"); }},
    {.folder = "resources/quorvane_dead_host"},
    {.folder = "resources/quorvane_proxy_host"},
    {.folder = "resources/quorvane_redirection_host"},
    {.folder = "resources/quorvane_settings"},
    {.folder = "resources/quorvane_stream"},
};

// Comparing the sets fails in both directions: for a folder without a row, and for a row whose
// folder is gone.
TEST(Examples, TheTableHoldsEveryFolder) {
  std::set<std::string> folders;
  // These two are examples themselves, not groups of examples. A further top-level folder has to
  // be named here or in the group list to be counted.
  for (const char* single : {"provider", "quickstart"}) folders.insert(single);
  for (const char* group : {"resources", "data-sources", "ephemeral-resources"}) {
    for (const auto& folder : fs::directory_iterator(kExamples / group)) {
      folders.insert(std::string(group) + "/" + folder.path().filename().string());
    }
  }
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
  std::set<std::string> listed;
  for (const Example& e : kEveryExample) listed.insert(e.folder);
  EXPECT_EQ(listed, folders);
}

// Applied, its outputs shown, planned clean, destroyed.
TEST_P(ExampleAcceptance, AppliesAndDestroys) {
  const Example& e = GetParam();
  // setUp goes first, because the example's data sources read its objects during the apply.
  e.setUp(*this);
  UseExample(e);
  Apply();
  const json outputs = json::parse(Tf({"output", "-json"}).out);
  for (const auto& [name, output] : outputs.items()) {
    const json& value = output["value"];
    // Null, [] and {} fail, as signs that a data source found nothing; false, 0 and an empty
    // string pass.
    EXPECT_FALSE(value.is_null() || ((value.is_array() || value.is_object()) && value.empty()))
        << name << ": " << value;
  }
  // Must come before the destroy, while the applied objects still exist.
  PlansClean();
  Tf({"destroy", "-auto-approve"});
  // Covers only what terraform manages; objects that setUp made through the API were never in the
  // state.
  EXPECT_EQ(Tf({"state", "list"}).out, "");
}

INSTANTIATE_TEST_SUITE_P(EveryFolder, ExampleAcceptance, ::testing::ValuesIn(kEveryExample),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           // Test names may hold only letters, digits and underscores:
                           // "data-sources/quorvane_user" becomes "data_sources_quorvane_user".
                           // GoogleTest rejects duplicates, so folder names must still differ
                           // after the replacement.
                           std::string name = info.param.folder;
                           for (char& c : name) {
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can have.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
