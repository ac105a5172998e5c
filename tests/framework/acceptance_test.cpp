// The framework under the real terraform CLI, through the test-only
// provider: create, no-change plans, in-place update, replacement, import,
// drift, validation errors and destroy.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/framework/fwtest/provider.h"
#include "tests/support/terraform.h"

namespace {

using nlohmann::json;
using testsupport::RunResult;

// Config writes this into the resource and Tf searches the output of every run for it, so it must
// be text that no ordinary message contains.
constexpr const char* kSecret = "s3cr3t-value-4417";

// The defaults are the base case: `Apply({})` creates it, and a designated initializer such as
// `{.name = "beta"}` then changes one thing against it.
struct Options {
  std::string name = "alpha";
  std::string description = "first";
  bool reorder = false;  // the same rules and tags, written in another order
};

// The values are pasted into the configuration unescaped, so a name or description must not hold a
// quote, a backslash or `${`. The resource uses the default provider configuration, while the data
// source reads the same object back through `second`.
std::string Config(const Options& o) {
  // In both orders "/a" leaves `weight` out and "/b" sets 5, so the set has one element that needs
  // the default and one that must keep its own value.
  const std::string rules =
      o.reorder ? R"([{ path = "/b", scheme = "https", weight = 5 }, { path = "/a", scheme = "http" }])"
                : R"([{ path = "/a", scheme = "http" }, { path = "/b", scheme = "https", weight = 5 }])";
  // A raw literal ends at `)"`. So `= ")" +` leaves an opening quote in the configuration, and the
  // following `R"("` supplies the closing one.
  return testsupport::RequiredProvidersBlock("fwtest", fwtest::kAddress) + R"(
provider "fwtest" {
  prefix = "obj"
}

ephemeral "fwtest_token" "t" {
  name = "ci"
}

provider "fwtest" {
  alias   = "second"
  api_key = ephemeral.fwtest_token.t.token
}

resource "fwtest_thing" "x" {
  name        = ")" +
         o.name + R"("
  description = ")" +
         o.description + R"("
  protocol    = "tcp"
  level       = 2
  agree       = true
  secret      = ")" +
         kSecret + R"("
  tags        = )" +
         (o.reorder ? R"(["b", "a"])" : R"(["a", "b"])") + R"(
  labels      = { env = "test" }
  rules       = )" +
         rules + R"(
  settings    = { color = "blue" }
}

data "fwtest_thing" "read" {
  provider = fwtest.second
  id       = fwtest_thing.x.id
}

output "read_port" {
  value = data.fwtest_thing.read.port
}
)";
}

// Googletest builds a new fixture for each test, so workspace and object store start empty. That
// is why the tests can expect the first object to be "obj-1".
class Acceptance : public ::testing::Test {
 protected:
  Acceptance() : ws(std::vector<testsupport::LocalProvider>{{fwtest::kAddress, FWTEST_PLUGIN_DIR}}) {
    // Set before the first run, so all commands of a test share one directory. The tests look
    // there for `<id>.msgpack` to see whether an object really exists.
    ws.Env().Set("FWTEST_STATE_DIR", store.Path().string());
  }

  // Runs terraform and checks what must hold for every run.
  RunResult Tf(std::vector<std::string> args, int want_exit = 0) {
    // Copied before `args` is moved into Run, because the failure message below still needs the
    // command's name. The list must not be empty.
    const std::string what = args.front();
    auto r = ws.Run(std::move(args));
    const std::string all = r.out + r.err;
    // EXPECT and not ASSERT: googletest's fatal assertions return without a value, which does not
    // compile in a function that returns a RunResult.
    EXPECT_EQ(r.exit_code, want_exit) << what << ":\n" << all;
    // These two messages are Terraform's own verdict that a plan contradicts the configuration or
    // an apply contradicts its plan. They are looked for in failing runs too, where the expected
    // exit code 1 would otherwise hide them.
    EXPECT_EQ(all.find("Provider produced invalid plan"), std::string::npos) << all;
    EXPECT_EQ(all.find("Provider produced inconsistent result after apply"), std::string::npos) << all;
    EXPECT_EQ(all.find(kSecret), std::string::npos) << "a sensitive value reached the output:\n" << all;
    EXPECT_EQ(all.find("obj-token-ci"), std::string::npos) << "the ephemeral token reached the output:\n" << all;
    return r;
  }
  // The configuration stays in the workspace afterwards, so a later import or destroy runs against
  // whatever was written last.
  RunResult Apply(const Options& o) {
    ws.WriteConfig(Config(o));
    return Tf({"apply", "-auto-approve"});
  }
  // `plan -detailed-exitcode`: 0 without changes, 2 with changes.
  RunResult Plan(const Options& o, int want_exit) {
    ws.WriteConfig(Config(o));
    return Tf({"plan", "-detailed-exitcode"}, want_exit);
  }
  // The resource's values in the state, or null when it has none.
  json Thing() {
    const std::string text = ws.ShowJson();
    // With exceptions turned off, bad JSON gives a discarded value that is no object. The test
    // then fails with the text shown instead of ending in a parse exception.
    const auto state = json::parse(text, nullptr, false);
    EXPECT_TRUE(state.is_object()) << text;
    if (!state.is_object()) return nullptr;
    // A state without resources has no such path. The default array makes the loop run zero times,
    // so the result is null, as the tests expect after a destroy.
    const auto resources = state.value(json::json_pointer("/values/root_module/resources"), json::array());
    // Matched by full address, since the data source is of the same type and describes the same
    // object.
    for (const auto& r : resources)
      if (r.value("address", "") == "fwtest_thing.x") return r["values"];
    return nullptr;
  }

  testsupport::TempDir store;
  testsupport::TerraformWorkspace ws;
};

// The steps build on each other: each starts from the state and the store that the one before it
// left, so their order matters.
TEST_F(Acceptance, CreateNoChangeUpdateReplaceAndDestroy) {
  const auto created = Apply({});
  // Terraform prints this when it opens an ephemeral resource, here the token that the second
  // provider configuration takes as its key.
  EXPECT_NE(created.out.find("Opening complete"), std::string::npos) << created.out;
  const json first = Thing();
  // A null json cannot be indexed through a const reference, so the test has to stop here.
  ASSERT_FALSE(first.is_null());
  EXPECT_EQ(first["id"], "obj-1");
  EXPECT_EQ(first["port"], 8080);
  EXPECT_EQ(first["enabled"], true);
  EXPECT_EQ(first["revision"], 1);
  EXPECT_EQ(first["settings"]["color"], "blue");
  ASSERT_EQ(first["rules"].size(), 2U);
  // A set promises no order, so the weight is chosen by path: "/a" got the default 1, "/b" kept
  // its 5.
  for (const auto& rule : first["rules"]) EXPECT_EQ(rule["weight"], rule["path"] == "/a" ? 1 : 5);
  // The port travels from the resource through the data source into the output.
  EXPECT_NE(created.out.find("read_port = 8080"), std::string::npos) << created.out;

  Plan({}, 0);
  Plan({.reorder = true}, 0);  // set elements in another order are no change

  const auto updated = Apply({.description = "second"});
  EXPECT_NE(updated.out.find("1 changed"), std::string::npos) << updated.out;
  const json second = Thing();
  EXPECT_EQ(second["id"], first["id"]);
  EXPECT_EQ(second["created_at"], first["created_at"]);  // kept by its modifier
  EXPECT_EQ(second["revision"], 2);                      // computed anew
  EXPECT_EQ(second["description"], "second");
  Plan({.description = "second"}, 0);

  // Only the name differs from the applied state, so the replacement can have no other cause.
  const auto plan = Plan({.name = "beta", .description = "second"}, 2);
  EXPECT_NE(plan.out.find("must be replaced"), std::string::npos) << plan.out;
  EXPECT_NE(plan.out.find("forces replacement"), std::string::npos) << plan.out;
  Apply({.name = "beta", .description = "second"});
  const json third = Thing();
  EXPECT_EQ(third["name"], "beta");
  EXPECT_NE(third["id"], first["id"]);
  // A replacement must delete the old object as well as create the new one.
  EXPECT_FALSE(std::filesystem::exists(store.Path() / "obj-1.msgpack"));
  Plan({.name = "beta", .description = "second"}, 0);

  Tf({"destroy", "-auto-approve"});
  EXPECT_TRUE(Thing().is_null());
  EXPECT_FALSE(std::filesystem::exists(store.Path() / (third["id"].get<std::string>() + ".msgpack")));
}

TEST_F(Acceptance, ValuesFromAnotherResourceAreUnknownWhilePlanning) {
  // On the first apply `x` has no id yet, so y's description, its tag and its rule path are all
  // unknown in the plan and get values only during the apply.
  const auto config = [&](const std::string& name) {
    return Config({.name = name}) + R"(
resource "fwtest_thing" "y" {
  name        = "y"
  description = fwtest_thing.x.id
  tags        = [fwtest_thing.x.id, "fixed"]
  settings    = { color = fwtest_thing.x.name }
  rules       = [{ path = fwtest_thing.x.id, scheme = "http" }]
}
)";
  };
  ws.WriteConfig(config("alpha"));
  Tf({"apply", "-auto-approve"});
  Tf({"plan", "-detailed-exitcode"});
  ws.WriteConfig(config("beta"));  // x is replaced, so y's tags change: y is replaced too
  const auto applied = Tf({"apply", "-auto-approve"});
  // Both resources count once as added and once as destroyed; a change in place of either would
  // show up in the middle number.
  EXPECT_NE(applied.out.find("2 added, 0 changed, 2 destroyed"), std::string::npos) << applied.out;
  Tf({"plan", "-detailed-exitcode"});
}

TEST_F(Acceptance, ImportThenPlanWithoutChanges) {
  Apply({});
  // This makes Terraform forget the object but leaves its file in the store, so the import below
  // still finds "obj-1".
  Tf({"state", "rm", "fwtest_thing.x"});
  EXPECT_TRUE(Thing().is_null());
  Tf({"import", "fwtest_thing.x", "obj-1"});
  EXPECT_EQ(Thing()["name"], "alpha");
  Plan({}, 0);
  Tf({"import", "fwtest_thing.y", "obj-404"}, 1);
}

TEST_F(Acceptance, AnObjectDeletedBehindTerraformsBackIsPlannedAgain) {
  Apply({});
  // The state still lists the object, so only the refresh at the start of the plan can notice that
  // it is gone.
  std::filesystem::remove(store.Path() / "obj-1.msgpack");
  const auto plan = Plan({}, 2);
  EXPECT_NE(plan.out.find("will be created"), std::string::npos) << plan.out;
  EXPECT_NE(plan.out.find("1 to add, 0 to change, 0 to destroy"), std::string::npos) << plan.out;
}

TEST_F(Acceptance, ValidatorErrorsNameTheirAttributes) {
  ws.WriteConfig(testsupport::RequiredProvidersBlock("fwtest", fwtest::kAddress) + R"(
resource "fwtest_thing" "bad" {
  name     = "n"
  port     = 0
  protocol = "sctp"
  level    = 7
  agree    = false
  rules    = [{ path = "/", scheme = "ftp" }]
  settings = { color = "c", size = 1.5 }
  revision = 3
}

ephemeral "fwtest_token" "t" {
  token = "mine"
}
)");
  // All faults sit in one configuration, so a single run has to report them together and not stop
  // at the first.
  const auto r = Tf({"plan"}, 1);
  const std::string all = r.out + r.err;
  for (const char* want :
       {"with fwtest_thing.bad,", "port value must be between 1 and 65535, got: 0",
        "protocol value must be one of: \"tcp\", \"udp\", got: \"sctp\"", "level value must be one of: 1, 2, 3, got: 7",
        "agree value must be true, got: false", "rules[...].scheme value must be one of: \"http\", \"https\", got:",
        "settings.size value must be a 64-bit integer, got: 1.5", "Invalid Configuration for Read-Only Attribute",
        "revision is read-only", "with ephemeral.fwtest_token.t,", "token is read-only",
        // Terraform quotes the configuration line of the attribute the error is on.
        "  port     = 0\n", "  level    = 7\n"}) {
    EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
  }
}

TEST_F(Acceptance, AComponentThatThrowsIsAnErrorAndTheObjectStaysInTheState) {
  Apply({});
  // Only the description differs from the applied state, so an in-place update is planned and the
  // failure arises during the apply.
  ws.WriteConfig(Config({.description = "throw-in-update"}));
  const auto r = Tf({"apply", "-auto-approve"}, 1);
  const std::string all = r.out + r.err;
  for (const char* want : {"Unexpected Provider Error", "blew up"}) {  // Terraform wraps the detail
    EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
  }
  const json kept = Thing();
  ASSERT_FALSE(kept.is_null());
  EXPECT_EQ(kept["description"], "first");
}

TEST_F(Acceptance, SetElementsThatDefaultsMakeIdenticalAreTheUsersError) {
  // As written the two rules differ, one without a weight and one with 1. They become equal only
  // when the default 1 is filled in.
  ws.WriteConfig(testsupport::RequiredProvidersBlock("fwtest", fwtest::kAddress) + R"(
resource "fwtest_thing" "dup" {
  name  = "n"
  rules = [{ path = "/a", scheme = "http" }, { path = "/a", scheme = "http", weight = 1 }]
}
)");
  const auto r = Tf({"plan"}, 1);
  const std::string all = r.out + r.err;
  for (const char* want : {"Duplicate Set Element", "with fwtest_thing.dup,", "  rules = [{"}) {
    EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
  }
}

}  // namespace
