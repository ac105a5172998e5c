// The framework server on its own requests, no protocol message in sight:
// the calls' routing by type name, the provider data, create, update and
// delete, import, upgrade and validation.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/framework/internal/fwserver.h"
#include "tests/framework/fwtest/provider.h"
#include "tests/support/process.h"
#include "tests/values/value_printer.h"

namespace platform::framework {
namespace {

namespace fwserver = internal::fwserver;
using values::Type;
using values::Value;

// Takes any response whose diagnostics carry a summary and a detail. With no diagnostics the text
// is empty, so it is streamed into assertions as the explanation of a failure.
template <class Response>
std::string Errors(const Response& r) {
  std::string out;
  for (const auto& d : r.Diagnostics) out += d.summary + ": " + d.detail + "\n";
  return out;
}

// Each test gets its own fixture, so its directory is new and its first created object is
// "thing-1". Configure is left to the tests, since one of them needs the server before it is
// configured.
class Server : public ::testing::Test {
 protected:
  // A failed ASSERT here leaves only this helper; the test itself would go on with a server that
  // is not configured.
  void Configure() {
    const auto resp = server.ConfigureProvider({}, {.Config = Value::Object(schemas.Provider->ObjectType(), {})});
    ASSERT_EQ(resp.Diagnostics.size(), 0U) << Errors(resp);
  }

  // Attributes that are not named are null, so Thing with only an id equals a state in which
  // nothing else is set.
  Value Thing(values::NamedValues attrs) const { return Value::Object(thing, std::move(attrs)); }

  // Which operation runs follows from the nulls: a null prior creates, a null plan deletes, and
  // two objects make an update. A delete has no configuration either, so Config is null with the
  // plan; otherwise the planned value stands in for it.
  fwserver::ApplyResourceChangeResponse Apply(const Value& prior, const Value& planned) {
    return server.ApplyResourceChange({}, {.TypeName = "fwtest_thing",
                                           .PriorState = prior,
                                           .PlannedState = planned,
                                           .Config = planned.IsNull() ? Value::Null(thing) : planned});
  }

  // A plan for creating `name`, as the plan engine makes it.
  Value Planned(values::NamedValues config) {
    // The one object is both the proposed state and the configuration, and the null prior state
    // makes the plan a create.
    const Value c = Thing(std::move(config));
    const auto resp = server.PlanResourceChange(
        {}, {.TypeName = "fwtest_thing", .PriorState = Value::Null(thing), .ProposedNewState = c, .Config = c});
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_EQ(resp.Diagnostics.size(), 0U) << Errors(resp);
    return resp.PlannedState->Value;
  }

  // The order of these members matters: the server needs the directory, the schemas come from the
  // server, and the type comes from the schemas. Destruction runs the other way, so the server is
  // gone before its directory.
  testsupport::TempDir dir;
  fwserver::Server server{fwtest::NewProvider(dir.Path())()};
  fwserver::GetProviderSchemaResponse schemas = server.GetProviderSchema({}, {});
  Type thing = schemas.ResourceSchemas.at("fwtest_thing")->ObjectType();
};

// The fwtest provider, except that listing its data sources, which comes
// after its resources are read, fails the first time.
class FlakyProvider final : public provider::Provider {
 public:
  explicit FlakyProvider(std::unique_ptr<provider::Provider> inner) : inner_(std::move(inner)) {}
  void Metadata(const Context& ctx, const provider::MetadataRequest& req, provider::MetadataResponse& resp) override {
    inner_->Metadata(ctx, req, resp);
  }
  void Schema(const Context& ctx, const provider::SchemaRequest& req, provider::SchemaResponse& resp) override {
    inner_->Schema(ctx, req, resp);
  }
  void Configure(const Context& ctx, const provider::ConfigureRequest& req,
                 provider::ConfigureResponse& resp) override {
    inner_->Configure(ctx, req, resp);
  }
  std::vector<ResourceFactory> Resources(const Context& ctx) override { return inner_->Resources(ctx); }
  std::vector<DataSourceFactory> DataSources(const Context& ctx) override {
    if (!failed_) {
      // Set before the throw; set after it, the line would never be reached and every later call
      // would fail too.
      failed_ = true;
      throw std::runtime_error("not now");
    }
    return inner_->DataSources(ctx);
  }

 private:
  std::unique_ptr<provider::Provider> inner_;
  bool failed_ = false;
};

// The exception leaves GetProviderSchema after the resources were read. The second call has to
// start afresh: entries kept from the first would meet the same type names again, and a catalog
// marked as finished would lack the data sources.
TEST(ServerCatalog, AFailedFirstReadingLeavesNothingBehind) {
  testsupport::TempDir dir;
  fwserver::Server server(std::make_unique<FlakyProvider>(fwtest::NewProvider(dir.Path())()));
  EXPECT_THROW(server.GetProviderSchema({}, {}), std::runtime_error);
  const auto schemas = server.GetProviderSchema({}, {});
  EXPECT_EQ(schemas.Diagnostics.size(), 0U) << Errors(schemas);
  EXPECT_TRUE(schemas.ResourceSchemas.contains("fwtest_thing"));
}

TEST_F(Server, UnknownTypeNamesAndFunctionsAreErrorsNotCrashes) {
  Configure();
  EXPECT_EQ(server.ReadResource({}, {.TypeName = "fwtest_nope"}).Diagnostics[0].summary, "Resource Type Not Found");
  EXPECT_EQ(server.PlanResourceChange({}, {.TypeName = "fwtest_nope"}).Diagnostics.size(), 1U);
  EXPECT_EQ(server.ImportResourceState({}, {.TypeName = "fwtest_nope"}).Diagnostics.size(), 1U);
  // This name does exist, but as an ephemeral resource. Names are looked up per kind, as the next
  // check shows with a resource's name asked for as an ephemeral one.
  EXPECT_EQ(server.ReadDataSource({}, {.TypeName = "fwtest_token"}).Diagnostics[0].summary,
            "Data Source Type Not Found");
  EXPECT_EQ(server.OpenEphemeralResource({}, {.TypeName = "fwtest_thing"}).Diagnostics.size(), 1U);
  EXPECT_EQ(server.ValidateResourceConfig({}, {.TypeName = "fwtest_nope"}).Diagnostics.size(), 1U);
  EXPECT_EQ(server.UpgradeResourceState({}, {.TypeName = "fwtest_nope"}).Diagnostics.size(), 1U);
  // A function call reports failure in its own optional Error text and not in Diagnostics.
  const auto call = server.CallFunction({}, {.Name = "f"});
  ASSERT_TRUE(call.Error.has_value());
  EXPECT_FALSE(call.Error->empty());
  EXPECT_TRUE(server.GetFunctions({}, {}).Diagnostics.empty());
  // The target type is a known one here, so the error is about the move and not about the name.
  EXPECT_EQ(server.MoveResourceState({}, {.TargetTypeName = "fwtest_thing"}).Diagnostics[0].severity,
            diag::Severity::Error);
}

TEST_F(Server, ComponentsGetTheProviderDataBeforeTheirCall) {
  // Planning already works before Configure. The same plan therefore serves both applies, and only
  // the provider data differs between them.
  const Value planned = Planned({{"name", Value::String("a")}});
  const auto early = Apply(Value::Null(thing), planned);
  ASSERT_EQ(early.Diagnostics.size(), 1U);
  EXPECT_EQ(early.Diagnostics[0].summary, "Unconfigured");
  EXPECT_TRUE(early.NewState->Value.IsNull());  // a failed create records nothing
  Configure();
  const auto created = Apply(Value::Null(thing), planned);
  EXPECT_EQ(created.Diagnostics.size(), 0U) << Errors(created);
}

TEST_F(Server, CreateUpdateAndDeleteFollowTheirStartingStates) {
  Configure();
  const auto created = Apply(Value::Null(thing), Planned({{"name", Value::String("a")}}));
  ASSERT_EQ(created.Diagnostics.size(), 0U) << Errors(created);
  const Value state = created.NewState->Value;
  // Nothing may stay unknown once an apply has succeeded, whatever the plan left open.
  EXPECT_TRUE(state.IsWhollyKnown());
  EXPECT_EQ(*state.Attribute("id"), Value::String("thing-1"));
  // The configuration gave only a name, so the port was filled in along the way.
  EXPECT_EQ(*state.Attribute("port"), Value::Int(8080));

  // An update that stores nothing leaves the prior state.
  const Value skipped = state.WithAttribute("description", Value::String("skip-update"));
  // The description steers the test provider. The result equals `state`, without the new
  // description, so the planned value was not recorded in its place.
  EXPECT_EQ(Apply(state, skipped).NewState->Value, state);

  // A delete with an error keeps the state; without one it is gone.
  const Value stubborn = state.WithAttribute("description", Value::String("refuse-delete"));
  // The text must come in with the prior state, as a delete has a null plan and a null
  // configuration.
  const auto refused = Apply(stubborn, Value::Null(thing));
  EXPECT_EQ(refused.Diagnostics.size(), 1U);
  EXPECT_EQ(refused.NewState->Value, stubborn);
  const auto deleted = Apply(state, Value::Null(thing));
  EXPECT_EQ(deleted.Diagnostics.size(), 0U);
  EXPECT_TRUE(deleted.NewState->Value.IsNull());
}

TEST_F(Server, CreateFailingAfterTheObjectExistsKeepsWhatWasStored) {
  Configure();
  const auto resp = Apply(Value::Null(thing), Planned({{"name", Value::String("fail-after-create")}}));
  ASSERT_EQ(resp.Diagnostics.size(), 1U);
  EXPECT_EQ(resp.Diagnostics[0].summary, "Create Failed");
  // Only the id is there, not the planned name: the state is what the create had stored before its
  // error. A null state would lose track of an object that exists, unlike the unconfigured create,
  // which made none.
  EXPECT_EQ(resp.NewState->Value, Thing({{"id", Value::String("thing-1")}}));
}

TEST_F(Server, ImportSetsOnlyTheIdAndReadFillsTheRestOrDropsIt) {
  Configure();
  // The create is needed for its stored object, which the import and the first read below refer to
  // by id.
  const Value state = Apply(Value::Null(thing), Planned({{"name", Value::String("a")}})).NewState->Value;
  const auto imported = server.ImportResourceState({}, {.TypeName = "fwtest_thing", .ID = "thing-1"});
  ASSERT_EQ(imported.ImportedResources.size(), 1U);
  const Value only_id = imported.ImportedResources[0].State.Value;
  EXPECT_EQ(only_id, Thing({{"id", Value::String("thing-1")}}));

  // One request serves both reads; only the stored file changes between them.
  const fwserver::ReadResourceRequest read{.TypeName = "fwtest_thing", .CurrentState = only_id};
  EXPECT_EQ(server.ReadResource({}, read).NewState->Value, state);

  // The object is a file named after its id, so removing it stands for a deletion behind
  // Terraform's back. The read then answers with a null state and no error.
  std::filesystem::remove(dir.Path() / "thing-1.msgpack");
  const auto gone = server.ReadResource({}, read);
  EXPECT_EQ(gone.Diagnostics.size(), 0U);
  EXPECT_TRUE(gone.NewState->Value.IsNull());
}

TEST_F(Server, UpgradeReadsRawStateJsonIgnoringRemovedAttributes) {
  // Version keeps its default here, and the JSON has an attribute that the schema lacks and leaves
  // out others that it has, such as `secret`, which comes back null.
  fwserver::UpgradeResourceStateRequest req{
      .TypeName = "fwtest_thing",
      .RawState = {
          .JSON =
              R"({"id":"thing-9","name":"n","port":80,"removed_long_ago":{"x":1},"tags":["b","a"],"rules":[{"path":"/","scheme":"http","weight":2}]})"}};
  const auto resp = server.UpgradeResourceState({}, req);
  ASSERT_EQ(resp.Diagnostics.size(), 0U) << Errors(resp);
  const Value v = resp.UpgradedState->Value;
  EXPECT_EQ(*v.Attribute("port"), Value::Int(80));
  EXPECT_TRUE(v.Attribute("secret")->IsNull());
  EXPECT_EQ(v.Attribute("tags")->Elements().size(), 2U);

  // The JSON is still the one that was just read without errors, so the version alone causes this
  // error.
  req.Version = 1;
  EXPECT_EQ(server.UpgradeResourceState({}, req).Diagnostics.size(), 1U);
  // Back to the accepted version, so that the next error can come only from the text given for the
  // number.
  req.Version = 0;
  req.RawState.JSON = R"({"port":"eighty"})";
  EXPECT_EQ(server.UpgradeResourceState({}, req).Diagnostics.size(), 1U);
}

// The paths of a response's diagnostics.
template <class Response>
std::vector<path::Path> Paths(const Response& resp) {
  std::vector<path::Path> out;
  // A diagnostic without a path counts as the empty path. The result thus has one entry per
  // diagnostic, and an error without a path can't slip through a comparison.
  for (const auto& d : resp.Diagnostics) out.push_back(d.path.value_or(path::Path()));
  return out;
}

TEST_F(Server, DataSourcesAndEphemeralResourcesRefuseReadOnlyValuesToo) {
  const Type view = schemas.DataSourceSchemas.at("fwtest_thing")->ObjectType();
  const auto d = server.ValidateDataSourceConfig({}, {.TypeName = "fwtest_thing",
                                                      .Config = Value::Object(view, {{"id", Value::String("a")},
                                                                                     {"port", Value::Int(1)}})});
  // One path only: `id` may be configured in this data source, while `port` may not.
  EXPECT_EQ(Paths(d), std::vector<path::Path>{path::Root("port")}) << Errors(d);

  const Type token = schemas.EphemeralResourceSchemas.at("fwtest_token")->ObjectType();
  // An unknown value is not null, so it counts as configured and is refused like a known one.
  const auto e = server.ValidateEphemeralResourceConfig(
      {}, {.TypeName = "fwtest_token", .Config = Value::Object(token, {{"token", Value::Unknown(Type::String())}})});
  EXPECT_EQ(Paths(e), std::vector<path::Path>{path::Root("token")}) << Errors(e);
  ASSERT_EQ(e.Diagnostics.size(), 1U);
  EXPECT_EQ(e.Diagnostics[0].summary, "Invalid Configuration for Read-Only Attribute");
}

}  // namespace
}  // namespace platform::framework
