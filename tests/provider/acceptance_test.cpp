// The provider under the real terraform: schema, configuration and
// authentication, the version data source and the user-token ephemeral
// resource, against the local test server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/terraform.h"
#include "tests/testserver/harness.h"

namespace {

using nlohmann::json;
using testsupport::RunResult;

// Drives the real terraform command with the provider plug-in against a test server on this
// machine. A test writes a configuration into its workspace, runs one or more commands, and then
// judges the exit code, the output, the log files or the requests that the server counted. The
// fixture gives every test its own server and workspace, so requests and state do not carry over
// from one test to the next. ReadFile returns a whole file as bytes, and an empty text for a file
// that cannot be opened.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// GoogleTest builds a new fixture object for each test, and with it a new server and workspace.
class ProviderAcceptance : public ::testing::Test {
 protected:
  // Variables set in the shell that starts the tests could otherwise stand in for a provider
  // block's missing values or switch on extra logging, and tests such as the one for missing
  // credentials would depend on the machine.
  ProviderAcceptance() {
    ws.Env()
        .Unset("QUORVANE_URL")
        .Unset("QUORVANE_USERNAME")
        .Unset("QUORVANE_PASSWORD")
        .Unset("TF_LOG_PROVIDER_QUORVANE")
        .Unset("TF_LOG_SDK");
  }

  // The provider block with the test server's URL and the first user.
  std::string ProviderBlock(const std::string& password) const {
    // Ends in a newline, so further blocks can be appended directly. The values are put between
    // quotes without escaping, so they must not hold a quote or a backslash. The password is a
    // parameter so that a test can pass a wrong one.
    return "provider \"quorvane\" {\n  url      = \"" + server.URL() + "\"\n  username = \"" +
           server.Config().users.front().first + "\"\n  password = \"" + password + "\"\n}\n";
  }
  std::string Password() const { return server.Config().users.front().second; }

  RunResult Tf(std::vector<std::string> args, int want_exit = 0) {
    // Taken before the arguments are moved away, since the failure message still needs it. The
    // list must therefore not be empty.
    const std::string what = args.front();
    auto r = ws.Run(std::move(args));
    // A wrong exit code fails the test but does not end it; the result is still returned for
    // further checks.
    EXPECT_EQ(r.exit_code, want_exit) << what << ":\n" << r.out << r.err;
    return r;
  }

  // Static, because it runs while the fixture's members are still being constructed.
  static testsupport::LocalQuorvane::Options ServerOptions() {
    testsupport::LocalQuorvane::Options o;
    // Three different numbers, so that a mix-up of major, minor and revision would show.
    o.version = "3.14.15";
    return o;
  }

  // Declared before the workspace and so destroyed after it: the server is still there while the
  // workspace is taken down.
  testsupport::LocalQuorvane server{ServerOptions()};
  testsupport::TerraformWorkspace ws;
};

TEST_F(ProviderAcceptance, SchemaShowsTheProviderBlockAndItsComponents) {
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + "provider \"quorvane\" {}\n");
  const auto r = Tf({"providers", "schema", "-json"});
  const json schemas = json::parse(r.out);
  // Terraform files provider schemas under the provider's full address, not its short name.
  const json& p = schemas["provider_schemas"][testsupport::QuorvaneProvider().address];
  const json& block = p["provider"]["block"];
  EXPECT_EQ(block["description"], "Use the Quorvane (QRV) provider to interact with resources from Quorvane.");
  EXPECT_EQ(block["description_kind"], "markdown");
  // An additional attribute has to fail here, because the loop below looks only at the three names
  // it knows.
  ASSERT_EQ(block["attributes"].size(), 3U);
  for (const char* name : {"url", "username", "password"}) {
    const json& a = block["attributes"][name];
    EXPECT_EQ(a["type"], "string") << name;
    // A flag may be missing from the JSON when it is false, so flags are read with false as the
    // default.
    EXPECT_EQ(a.value("optional", false), true) << name;
    EXPECT_FALSE(a.contains("required") || a.contains("computed")) << name;
    EXPECT_EQ(a["description_kind"], "markdown") << name;
    // Compares two truth values, so it demands the mark on the password and equally forbids it on
    // url and username.
    EXPECT_EQ(a.value("sensitive", false), std::string(name) == "password") << name;
  }
  EXPECT_EQ(block["attributes"]["username"]["description"],
            "Username for Quorvane authentication. Can be specified via the `QUORVANE_USERNAME` environment variable.");

  // Every component, and nothing else.
  const auto names = [&](const char* section) {
    std::vector<std::string> out;
    // A section that is missing altogether counts as one without components.
    if (!p.contains(section)) return out;
    // The JSON library keeps object keys sorted, which is why the expected lists below must be in
    // alphabetical order.
    for (const auto& [name, schema] : p.at(section).items()) out.push_back(name);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names("resource_schemas"),
            (Names{"quorvane_access_list", "quorvane_certificate_custom", "quorvane_certificate_letsencrypt",
                   "quorvane_dead_host", "quorvane_proxy_host", "quorvane_redirection_host", "quorvane_settings",
                   "quorvane_stream"}));
  EXPECT_EQ(names("data_source_schemas"),
            (Names{"quorvane_access_list", "quorvane_access_lists", "quorvane_certificate", "quorvane_certificates",
                   "quorvane_dead_host", "quorvane_dead_hosts", "quorvane_proxy_host", "quorvane_proxy_hosts",
                   "quorvane_redirection_host", "quorvane_redirection_hosts", "quorvane_settings", "quorvane_stream",
                   "quorvane_streams", "quorvane_user", "quorvane_user_me", "quorvane_users", "quorvane_version"}));
  EXPECT_EQ(names("ephemeral_resource_schemas"), Names{"quorvane_user_token"});
  // Both a missing section and an empty one are accepted as having no functions.
  EXPECT_FALSE(p.contains("functions") && !p["functions"].empty());
  EXPECT_TRUE(p["ephemeral_resource_schemas"]["quorvane_user_token"]["block"]["attributes"]["token"].value("sensitive",
                                                                                                           false));
}

TEST_F(ProviderAcceptance, EmptyProviderBlockValidatesAndPlans) {
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + "provider \"quorvane\" {}\n");
  // The constructor has removed the environment variables, so neither URL nor credentials exist
  // anywhere. With no resource or data source in the configuration, that must not be an error.
  Tf({"validate"});
  Tf({"plan"});
  EXPECT_TRUE(ws.Plugins().empty());
}

// Terraform closes its connection as soon as Shutdown answers: by then the
// plug-in has ended the standard-stream stream (Terraform logs the end of
// file, not a cancelled call), and it exits gracefully.
TEST_F(ProviderAcceptance, ShutdownEndsTheHostStreamsBeforeItAnswers) {
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + "provider \"quorvane\" {}\n");
  const testsupport::TempDir dir;
  const auto log = dir.Path() / "terraform.log";
  // A copy, so that the log settings apply to this run and the workspace's own environment stays
  // as it was.
  testsupport::Environment env = ws.Env();
  env.Set("TF_LOG", "debug");
  // With a path set, Terraform writes its log to that file and not to standard error.
  env.Set("TF_LOG_PATH", log.string());
  const auto r = ws.Run({"plan"}, env);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string kept = ReadFile(log);
  // Counts the places where the text occurs in the log, moving on by one character after each hit.
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (auto at = kept.find(text); at != std::string::npos; at = kept.find(text, at + 1)) ++n;
    return n;
  };
  // Counts logged plug-in exits. One plan may start the plug-in more than once, so this number,
  // and not a fixed one, is what the end-of-file entries must match.
  const std::size_t starts = count("provider: plugin exited");
  // Without at least one exit the comparison below could hold as 0 equals 0 and show nothing.
  EXPECT_GE(starts, 1u) << kept;
  EXPECT_EQ(count("provider.stdio: received EOF, stopping recv loop: err=EOF"), starts) << kept;
  EXPECT_EQ(count("plugin failed to exit gracefully"), 0u) << kept;
}

TEST_F(ProviderAcceptance, VersionDataSourceReportsTheServerVersion) {
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + ProviderBlock(Password()) + R"(
data "quorvane_version" "v" {}

output "version" {
  value = data.quorvane_version.v.version
}
output "parts" {
  value = [data.quorvane_version.v.major, data.quorvane_version.v.minor, data.quorvane_version.v.revision]
}
)");
  // The apply stores the outputs in the state, from which the next command reads them as JSON.
  Tf({"apply", "-auto-approve"});
  const auto out = json::parse(Tf({"output", "-json"}).out);
  EXPECT_EQ(out["version"]["value"], "3.14.15");
  // The parts must be JSON numbers; the texts "3", "14" and "15" would not compare equal.
  EXPECT_EQ(out["parts"]["value"], json::array({3, 14, 15}));
  EXPECT_TRUE(ws.Plugins().empty());
}

TEST_F(ProviderAcceptance, VersionDataSourceRefusesAConfiguredVersion) {
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + ProviderBlock(Password()) + R"(
data "quorvane_version" "v" {
  version = "1"
}
)");
  const auto r = Tf({"validate"}, 1);
  // Looked for piece by piece, because Terraform lays out its error text over several lines with
  // decoration between them.
  for (const char* expected : {"Invalid Configuration for Read-Only Attribute", "with data.quorvane_version.v,",
                               "version = \"1\"", "Attribute version is read-only"}) {
    EXPECT_NE(r.err.find(expected), std::string::npos) << expected << "\n" << r.err;
  }
  // The refusal must come from validation alone, before the provider has logged in or asked for
  // anything.
  EXPECT_EQ(server.ReadStats().requests, 0U);
}

TEST_F(ProviderAcceptance, EnvironmentStandsInForTheProviderBlock) {
  // The constructor removed these variables, and the provider block below is empty, so they are
  // the only source of the URL and the credentials.
  ws.Env()
      .Set("QUORVANE_URL", server.URL())
      .Set("QUORVANE_USERNAME", server.Config().users.front().first)
      .Set("QUORVANE_PASSWORD", Password());
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + R"(
provider "quorvane" {}

data "quorvane_version" "v" {}

output "version" {
  value = data.quorvane_version.v.version
}
)");
  Tf({"apply", "-auto-approve"});
  EXPECT_EQ(json::parse(Tf({"output", "-json"}).out)["version"]["value"], "3.14.15");
}

TEST_F(ProviderAcceptance, WrongPasswordFailsAuthentication) {
  // The data source gives the plan a reason to contact the server.
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + ProviderBlock("not-the-password") +
                 "data \"quorvane_version\" \"v\" {}\n");
  const auto r = Tf({"plan"}, 1);
  EXPECT_NE(r.err.find("Failed to authenticate with the Quorvane API"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("401 Unauthorized"), std::string::npos) << r.err;
}

// A token reply that holds no token fails the configuration at once, so no
// call goes out with an empty bearer token.
TEST_F(ProviderAcceptance, TokenReplyWithoutATokenFailsAuthentication) {
  // Talks to the test server directly, past the provider, to plant replies and to read back the
  // list of requests.
  httplib::Client api("127.0.0.1", server.Port());
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + ProviderBlock(Password()) +
                 "data \"quorvane_version\" \"v\" {}\n");
  // Two ways to have no token in a reply with status 200: no body at all, and well-formed JSON
  // whose token is an empty text.
  for (const std::string body : {"", R"({"expires":"2030-01-01T00:00:00.000Z","token":""})"}) {
    // Each inner pair of braces becomes one member of the object, which names the call to
    // intercept and the reply to give.
    const json fault{{"method", "POST"}, {"path", "/api/tokens"}, {"status", 200}, {"body", body}};
    // Planted anew in every round, before the plan that is to meet it.
    ASSERT_TRUE(api.Post("/__test/fail", fault.dump(), "application/json"));
    const auto r = Tf({"plan"}, 1);
    EXPECT_NE(r.err.find("Failed to authenticate with the Quorvane API"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the reply holds no token"), std::string::npos) << r.err;
  }
  // One token request for each of the two plans and nothing else: the provider did not try again,
  // and the data source sent no request of its own.
  EXPECT_EQ(json::parse(api.Get("/__test/requests")->body), json({"POST /api/tokens", "POST /api/tokens"}));
}

TEST_F(ProviderAcceptance, MissingCredentialsAreBothReported) {
  // The URL is given, so only the two credentials are missing. Both must show up in a single run,
  // so that the user does not meet them one after the other.
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + "provider \"quorvane\" {\n  url = \"" + server.URL() +
                 "\"\n}\n" + "data \"quorvane_version\" \"v\" {}\n");
  const auto r = Tf({"plan"}, 1);
  EXPECT_NE(r.err.find("Username is required"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Please provide a username value"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Password is required"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Please provide a password value"), std::string::npos) << r.err;
}

// The token reaches a provisioner (a place that takes ephemeral values),
// never the state; trace logs of the run hold neither it nor the password.
TEST_F(ProviderAcceptance, UserTokenIsEphemeralAndNeverLogged) {
  // The provisioner receives the token through its environment and writes it with printf, without
  // a newline, so that the file holds exactly the token.
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + ProviderBlock(Password()) + R"(
ephemeral "quorvane_user_token" "t" {}

data "quorvane_version" "v" {}

resource "terraform_data" "use" {
  input = data.quorvane_version.v.version
  provisioner "local-exec" {
    command     = "printf '%s' \"$TOKEN\" > token.txt"
    environment = {
      TOKEN = ephemeral.quorvane_user_token.t.token
    }
  }
}
)");
  testsupport::Environment env = ws.Env();
  // No log path is set for this run, so the trace log arrives in the captured output.
  env.Set("TF_LOG", "trace");
  auto r = ws.Run({"apply", "-auto-approve"}, env);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string token = ReadFile(ws.Dir() / "token.txt");
  // Guards the searches below. Searching for an empty text succeeds at position 0 of any string,
  // so a missing token would otherwise be reported as a leak.
  ASSERT_GE(token.size(), 16U) << "the provisioner got no token";

  // The token is the server's: it authenticates a request.
  httplib::Client client("127.0.0.1", server.Port());
  auto health = client.Get("/api/", {{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);

  const std::string logs = r.out + r.err;
  // Shows first that the provider's entries are in the captured text at all; without them, not
  // finding the secrets would mean nothing.
  EXPECT_NE(logs.find("Initializing the Quorvane API client"), std::string::npos) << "no provider log lines";
  EXPECT_EQ(logs.find(Password()), std::string::npos) << "the password reached a log line";
  EXPECT_EQ(logs.find(token), std::string::npos) << "the token reached a log line";
  EXPECT_EQ(ReadFile(ws.Dir() / "terraform.tfstate").find(token), std::string::npos) << "the token reached the state";

  // A trace-level plan of the same configuration: again nothing of either.
  auto plan = ws.Run({"plan"}, env);
  ASSERT_EQ(plan.exit_code, 0) << plan.err;
  EXPECT_EQ((plan.out + plan.err).find(Password()), std::string::npos);
  EXPECT_EQ((plan.out + plan.err).find(token), std::string::npos);
  EXPECT_TRUE(ws.Plugins().empty());
}

// Terraform keeps the plug-in's entries at its provider level (TF_LOG_PROVIDER,
// else TF_LOG) and drops the rest; the plug-in writes only what is kept, and
// every kept entry still reaches the log.
TEST_F(ProviderAcceptance, WritesTheLogEntriesThatTerraformKeepsAndNoOthers) {
  // The plug-in behind a wrapper that keeps a copy of its standard error.
  const testsupport::TempDir wrapper;
  // Receives what the plug-in itself wrote, as opposed to terraform.log, which holds what
  // Terraform kept of it.
  const auto written = wrapper.Path() / "written.log";
  {
    const auto script = wrapper.Path() / "terraform-provider-quorvane";
    // It ends after the copy is complete, and Terraform waits for it.
    std::ofstream(script) << "#!/bin/bash\n\""
                          << (testsupport::QuorvaneProvider().dir / "terraform-provider-quorvane").string()
                          << "\" \"$@\" 2> >(tee -a \"" << written.string()
                          << "\" >&2)\nstatus=$?\nwait $!\nexit $status\n";
    // Terraform has to execute the script. The stream that wrote it was a temporary, already
    // closed at the end of its statement, so the file is complete by now.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  // A second workspace beside the fixture's own, in which the provider's address leads to the
  // directory with the wrapper. It still uses the fixture's server through the provider block.
  testsupport::TerraformWorkspace wrapped({{testsupport::QuorvaneProvider().address, wrapper.Path()}});
  wrapped.WriteConfig(testsupport::RequiredProvidersBlock() + ProviderBlock(Password()) +
                      "data \"quorvane_version\" \"v\" {}\n");
  const auto log = wrapper.Path() / "terraform.log";

  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    // Whether an info entry and a trace entry are expected, both in Terraform's log and in the
    // plug-in's own output.
    bool info_kept, trace_kept;
  };
  // TF_LOG_PROVIDER wins over TF_LOG in both directions: trace with provider off keeps nothing,
  // and info with provider trace keeps both entries. TF_LOG_CORE alone does not concern the
  // provider. Level names are accepted in mixed case, as "Info" shows, and both JSON and the
  // unknown level "verbose" count as trace.
  const std::vector<Case> cases = {
      {{}, false, false},
      {{{"TF_LOG_CORE", "trace"}}, false, false},
      {{{"TF_LOG", "off"}}, false, false},
      {{{"TF_LOG", "trace"}, {"TF_LOG_PROVIDER", "off"}}, false, false},
      {{{"TF_LOG", "Info"}}, true, false},
      {{{"TF_LOG", "trace"}, {"TF_LOG_PROVIDER", "info"}}, true, false},
      {{{"TF_LOG_PROVIDER", "trace"}}, true, true},
      {{{"TF_LOG", "info"}, {"TF_LOG_PROVIDER", "trace"}}, true, true},
      {{{"TF_LOG", "JSON"}}, true, true},
      {{{"TF_LOG", "verbose"}}, true, true},
  };
  // One sample entry for each level; finding it stands for the level being written.
  const std::string info_entry = "Initializing the Quorvane API client";
  const std::string trace_entry = "Received request";
  for (const auto& tc : cases) {
    const std::string name = testing::PrintToString(tc.env);
    // The wrapper appends to its copy, so that several starts within one plan all count; entries
    // left from the previous case would therefore spoil this one. The same goes for Terraform's
    // log.
    std::filesystem::remove(written);
    std::filesystem::remove(log);
    testsupport::Environment env = wrapped.Env();
    // This workspace has an environment of its own, which the fixture's constructor did not touch,
    // so the variables are cleared here before the case sets its own.
    env.Unset("TF_LOG_PROVIDER").Unset("TF_LOG_PROVIDER_QUORVANE").Unset("TF_LOG_SDK").Unset("TF_LOG_CORE");
    env.Set("TF_LOG_PATH", log.string());
    // Set last, so that the values of the case take precedence over the clearing above.
    for (const auto& [key, value] : tc.env) env.Set(key, value);
    const auto r = wrapped.Run({"plan"}, env);
    ASSERT_EQ(r.exit_code, 0) << name << r.out << r.err;

    // With logging off there may be no log file, which counts as an empty log.
    const std::string kept = std::filesystem::exists(log) ? ReadFile(log) : "";
    const std::string out = ReadFile(written);
    EXPECT_EQ(kept.find(info_entry) != std::string::npos, tc.info_kept) << name;
    EXPECT_EQ(kept.find(trace_entry) != std::string::npos, tc.trace_kept) << name;
    EXPECT_EQ(out.find(info_entry) != std::string::npos, tc.info_kept) << name << out;
    EXPECT_EQ(out.find(trace_entry) != std::string::npos, tc.trace_kept) << name << out;
    // When not even info is kept, the plug-in must write nothing whatsoever, which is stricter
    // than the absence of the two sample entries.
    if (!tc.info_kept) {
      EXPECT_EQ(out, "") << name;
    }
  }
}

}  // namespace
