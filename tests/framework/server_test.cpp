// The protocol side, driven through ProviderServer with real messages: what
// Terraform sees of schemas, apply, import, upgrade and unknown names.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/server/provider_service.h"
#include "platform/values/msgpack.h"
#include "tests/framework/fwtest/provider.h"
#include "tests/support/process.h"
#include "tests/values/value_printer.h"

namespace platform::framework {
namespace {

namespace pb = tfplugin6;
using values::Type;
using values::Value;

// The object type a protocol schema describes, read back from the message.
Type TypeOf(const google::protobuf::RepeatedPtrField<pb::Schema::Attribute>& attrs) {
  values::NamedTypes types;
  for (const auto& a : attrs) {
    if (a.has_nested_type()) {
      const Type object = TypeOf(a.nested_type().attributes());
      types.emplace(a.name(), a.nested_type().nesting() == pb::Schema::Object::SET ? Type::Set(object) : object);
    } else {
      types.emplace(a.name(), *Type::FromJson(a.type()));
    }
  }
  return Type::Object(std::move(types));
}

pb::DynamicValue Dv(const Value& v) {
  pb::DynamicValue dv;
  dv.set_msgpack(*values::EncodeMsgpack(v, v.GetType()));
  return dv;
}

template <class Response>
std::string Errors(const Response& r) {
  std::string out;
  for (const auto& d : r.diagnostics()) out += d.summary() + ": " + d.detail() + "\n";
  return out;
}

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    server = NewProtocol6Server(fwtest::NewProvider(dir.Path()))();
    schemas = server->GetProviderSchema({}, {});
    thing = TypeOf(schemas.resource_schemas().at("fwtest_thing").block().attributes());
  }

  void Configure() {
    pb::ConfigureProvider::Request req;
    *req.mutable_config() = Dv(Value::Object(TypeOf(schemas.provider().block().attributes()), {}));
    ASSERT_EQ(server->ConfigureProvider({}, req).diagnostics_size(), 0);
  }

  Value Thing(values::NamedValues attrs) const { return Value::Object(thing, std::move(attrs)); }

  pb::ApplyResourceChange::Response Apply(const Value& prior, const Value& planned) {
    pb::ApplyResourceChange::Request req;
    req.set_type_name("fwtest_thing");
    *req.mutable_prior_state() = Dv(prior);
    *req.mutable_planned_state() = Dv(planned);
    *req.mutable_config() = Dv(planned.IsNull() ? Value::Null(thing) : planned);
    return server->ApplyResourceChange({}, req);
  }

  Value Decoded(const pb::DynamicValue& dv) const { return *values::DecodeMsgpack(dv.msgpack(), thing); }

  // A plan for creating `name`, as the plan engine makes it.
  Value Planned(values::NamedValues config) {
    const Value c = Thing(std::move(config));
    pb::PlanResourceChange::Request req;
    req.set_type_name("fwtest_thing");
    *req.mutable_prior_state() = Dv(Value::Null(thing));
    *req.mutable_proposed_new_state() = Dv(c);
    *req.mutable_config() = Dv(c);
    const auto resp = server->PlanResourceChange({}, req);
    EXPECT_EQ(resp.diagnostics_size(), 0) << Errors(resp);
    return Decoded(resp.planned_state());
  }

  testsupport::TempDir dir;
  std::unique_ptr<server::ProviderServer> server;
  pb::GetProviderSchema::Response schemas;
  Type thing;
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
  void Configure(const Context& ctx, const provider::ConfigureRequest& req, provider::ConfigureResponse& resp) override {
    inner_->Configure(ctx, req, resp);
  }
  std::vector<ResourceFactory> Resources(const Context& ctx) override { return inner_->Resources(ctx); }
  std::vector<DataSourceFactory> DataSources(const Context& ctx) override {
    if (!failed_) {
      failed_ = true;
      throw std::runtime_error("not now");
    }
    return inner_->DataSources(ctx);
  }

 private:
  std::unique_ptr<provider::Provider> inner_;
  bool failed_ = false;
};

TEST(ServerCatalog, AFailedFirstReadingLeavesNothingBehind) {
  testsupport::TempDir dir;
  const auto server = NewProtocol6Server([&] { return std::make_unique<FlakyProvider>(fwtest::NewProvider(dir.Path())()); })();
  EXPECT_THROW(server->GetProviderSchema({}, {}), std::runtime_error);
  const auto schemas = server->GetProviderSchema({}, {});
  EXPECT_EQ(schemas.diagnostics_size(), 0) << Errors(schemas);
  EXPECT_TRUE(schemas.resource_schemas().contains("fwtest_thing"));
}

TEST_F(Server, UnknownTypeNamesAndFunctionsAreErrorsNotCrashes) {
  Configure();
  pb::ReadResource::Request read;
  read.set_type_name("fwtest_nope");
  EXPECT_EQ(server->ReadResource({}, read).diagnostics(0).summary(), "Resource Type Not Found");
  pb::PlanResourceChange::Request plan;
  plan.set_type_name("fwtest_nope");
  EXPECT_EQ(server->PlanResourceChange({}, plan).diagnostics_size(), 1);
  pb::ImportResourceState::Request import;
  import.set_type_name("fwtest_nope");
  EXPECT_EQ(server->ImportResourceState({}, import).diagnostics_size(), 1);
  pb::ReadDataSource::Request ds;
  ds.set_type_name("fwtest_token");
  EXPECT_EQ(server->ReadDataSource({}, ds).diagnostics(0).summary(), "Data Source Type Not Found");
  pb::OpenEphemeralResource::Request open;
  open.set_type_name("fwtest_thing");
  EXPECT_EQ(server->OpenEphemeralResource({}, open).diagnostics_size(), 1);
  pb::ValidateResourceConfig::Request validate;
  validate.set_type_name("fwtest_nope");
  EXPECT_EQ(server->ValidateResourceConfig({}, validate).diagnostics_size(), 1);
  pb::UpgradeResourceState::Request upgrade;
  upgrade.set_type_name("fwtest_nope");
  EXPECT_EQ(server->UpgradeResourceState({}, upgrade).diagnostics_size(), 1);
  pb::CallFunction::Request call;
  call.set_name("f");
  EXPECT_FALSE(server->CallFunction({}, call).error().text().empty());
  EXPECT_EQ(server->GetFunctions({}, {}).functions_size(), 0);
  pb::MoveResourceState::Request move;
  move.set_target_type_name("fwtest_thing");
  EXPECT_EQ(server->MoveResourceState({}, move).diagnostics(0).severity(), pb::Diagnostic::ERROR);
}

TEST_F(Server, ComponentsGetTheProviderDataBeforeTheirCall) {
  const Value planned = Planned({{"name", Value::String("a")}});
  const auto early = Apply(Value::Null(thing), planned);
  ASSERT_EQ(early.diagnostics_size(), 1);
  EXPECT_EQ(early.diagnostics(0).summary(), "Unconfigured");
  EXPECT_TRUE(Decoded(early.new_state()).IsNull());  // a failed create records nothing
  Configure();
  const auto created = Apply(Value::Null(thing), planned);
  EXPECT_EQ(created.diagnostics_size(), 0) << Errors(created);
}

TEST_F(Server, CreateUpdateAndDeleteFollowTheirStartingStates) {
  Configure();
  const auto created = Apply(Value::Null(thing), Planned({{"name", Value::String("a")}}));
  ASSERT_EQ(created.diagnostics_size(), 0) << Errors(created);
  const Value state = Decoded(created.new_state());
  EXPECT_TRUE(state.IsWhollyKnown());
  EXPECT_EQ(*state.Attribute("id"), Value::String("thing-1"));
  EXPECT_EQ(*state.Attribute("port"), Value::Int(8080));

  // An update that stores nothing leaves the prior state.
  const Value skipped = state.WithAttribute("description", Value::String("skip-update"));
  EXPECT_EQ(Decoded(Apply(state, skipped).new_state()), state);

  // A delete with an error keeps the state; without one it is gone.
  const Value stubborn = state.WithAttribute("description", Value::String("refuse-delete"));
  const auto refused = Apply(stubborn, Value::Null(thing));
  EXPECT_EQ(refused.diagnostics_size(), 1);
  EXPECT_EQ(Decoded(refused.new_state()), stubborn);
  const auto deleted = Apply(state, Value::Null(thing));
  EXPECT_EQ(deleted.diagnostics_size(), 0);
  EXPECT_TRUE(Decoded(deleted.new_state()).IsNull());
}

TEST_F(Server, CreateFailingAfterTheObjectExistsKeepsWhatWasStored) {
  Configure();
  const auto resp = Apply(Value::Null(thing), Planned({{"name", Value::String("fail-after-create")}}));
  ASSERT_EQ(resp.diagnostics_size(), 1);
  EXPECT_EQ(resp.diagnostics(0).summary(), "Create Failed");
  EXPECT_EQ(Decoded(resp.new_state()), Thing({{"id", Value::String("thing-1")}}));
}

TEST_F(Server, ImportSetsOnlyTheIdAndReadFillsTheRestOrDropsIt) {
  Configure();
  const Value state = Decoded(Apply(Value::Null(thing), Planned({{"name", Value::String("a")}})).new_state());
  pb::ImportResourceState::Request import;
  import.set_type_name("fwtest_thing");
  import.set_id("thing-1");
  const auto imported = server->ImportResourceState({}, import);
  ASSERT_EQ(imported.imported_resources_size(), 1);
  const Value only_id = Decoded(imported.imported_resources(0).state());
  EXPECT_EQ(only_id, Thing({{"id", Value::String("thing-1")}}));

  pb::ReadResource::Request read;
  read.set_type_name("fwtest_thing");
  *read.mutable_current_state() = imported.imported_resources(0).state();
  EXPECT_EQ(Decoded(server->ReadResource({}, read).new_state()), state);

  std::filesystem::remove(dir.Path() / "thing-1.msgpack");
  const auto gone = server->ReadResource({}, read);
  EXPECT_EQ(gone.diagnostics_size(), 0);
  EXPECT_TRUE(Decoded(gone.new_state()).IsNull());
}

TEST_F(Server, UpgradeReadsRawStateJsonIgnoringRemovedAttributes) {
  pb::UpgradeResourceState::Request req;
  req.set_type_name("fwtest_thing");
  req.mutable_raw_state()->set_json(
      R"({"id":"thing-9","name":"n","port":80,"removed_long_ago":{"x":1},"tags":["b","a"],"rules":[{"path":"/","scheme":"http","weight":2}]})");
  const auto resp = server->UpgradeResourceState({}, req);
  ASSERT_EQ(resp.diagnostics_size(), 0) << Errors(resp);
  const Value v = Decoded(resp.upgraded_state());
  EXPECT_EQ(*v.Attribute("port"), Value::Int(80));
  EXPECT_TRUE(v.Attribute("secret")->IsNull());
  EXPECT_EQ(v.Attribute("tags")->Elements().size(), 2U);

  req.set_version(1);
  EXPECT_EQ(server->UpgradeResourceState({}, req).diagnostics_size(), 1);
  req.set_version(0);
  req.mutable_raw_state()->set_json(R"({"port":"eighty"})");
  EXPECT_EQ(server->UpgradeResourceState({}, req).diagnostics_size(), 1);
}

// The attribute names of a diagnostic's path; "#" for any other step.
template <class Response>
std::vector<std::vector<std::string>> Paths(const Response& resp) {
  std::vector<std::vector<std::string>> out;
  for (const auto& d : resp.diagnostics()) {
    auto& steps = out.emplace_back();
    for (const auto& s : d.attribute().steps()) steps.push_back(s.has_attribute_name() ? s.attribute_name() : "#");
  }
  return out;
}

TEST_F(Server, DataSourcesAndEphemeralResourcesRefuseReadOnlyValuesToo) {
  pb::ValidateDataResourceConfig::Request data;
  data.set_type_name("fwtest_thing");
  const Type view = TypeOf(schemas.data_source_schemas().at("fwtest_thing").block().attributes());
  *data.mutable_config() = Dv(Value::Object(view, {{"id", Value::String("a")}, {"port", Value::Int(1)}}));
  const auto d = server->ValidateDataResourceConfig({}, data);
  EXPECT_EQ(Paths(d), (std::vector<std::vector<std::string>>{{"port"}})) << Errors(d);

  pb::ValidateEphemeralResourceConfig::Request eph;
  eph.set_type_name("fwtest_token");
  const Type token = TypeOf(schemas.ephemeral_resource_schemas().at("fwtest_token").block().attributes());
  *eph.mutable_config() = Dv(Value::Object(token, {{"token", Value::Unknown(Type::String())}}));
  const auto e = server->ValidateEphemeralResourceConfig({}, eph);
  EXPECT_EQ(Paths(e), (std::vector<std::vector<std::string>>{{"token"}})) << Errors(e);
  ASSERT_EQ(e.diagnostics_size(), 1);
  EXPECT_EQ(e.diagnostics(0).summary(), "Invalid Configuration for Read-Only Attribute");
}

}  // namespace
}  // namespace platform::framework
