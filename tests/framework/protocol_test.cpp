// The translation, driven through the protocol server with real messages: what
// Terraform sees of schemas, payloads, private data, paths and diagnostics,
// and the log lines of a call served through the plug-in's service; what no
// test provider produces, on the translation's own functions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/framework/internal/protocol.h"
#include "platform/framework/protocol_server_factory.h"
#include "platform/server/provider_service.h"
#include "platform/values/msgpack.h"
#include "tests/framework/fwtest/provider.h"
#include "tests/support/process.h"
#include "tests/values/value_printer.h"

namespace platform::framework {
namespace {

namespace pb = tfplugin6;
namespace fwserver = internal::fwserver;
namespace protocol = internal::protocol;
using values::Type;
using values::Value;

// The object type a protocol schema describes, read back from the message.
Type TypeOf(const google::protobuf::RepeatedPtrField<pb::Schema::Attribute>& attrs) {
  // Recurses into nested attributes. Set nesting becomes a set of the object and any other nesting
  // becomes the object itself, so a list or map nesting would need a case of its own here.
  values::NamedTypes types;
  for (const auto& a : attrs) {
    // This has to be asked first: a nested attribute leaves its type field empty, and there would
    // be no JSON for the other branch to parse.
    if (a.has_nested_type()) {
      const Type object = TypeOf(a.nested_type().attributes());
      types.emplace(a.name(), a.nested_type().nesting() == pb::Schema::Object::SET ? Type::Set(object) : object);
    } else {
      types.emplace(a.name(), *Type::FromJson(a.type()));
    }
  }
  return Type::Object(std::move(types));
}

// Encodes a value under its own type. A null value still gives a payload that is present and holds
// MessagePack's nil, which is not the same message as leaving the payload out.
pb::DynamicValue Dv(const Value& v) {
  pb::DynamicValue dv;
  dv.set_msgpack(*values::EncodeMsgpack(v, v.GetType()));
  return dv;
}

// Sets the JSON form alone, so the receiver finds no MessagePack bytes to prefer.
pb::DynamicValue JsonDv(std::string json) {
  pb::DynamicValue dv;
  dv.set_json(std::move(json));
  return dv;
}

// Joins the diagnostics of a response for failure messages. Severity is not looked at, so warnings
// are listed too.
template <class Response>
std::string Errors(const Response& r) {
  std::string out;
  for (const auto& d : r.diagnostics()) out += d.summary() + ": " + d.detail() + "\n";
  return out;
}

// Drives a protocol server over a fresh directory. The resource's type is read from the schema
// that the server itself announces, and the helpers encode and decode with that type, so a change
// to the schema reaches them without an edit here.
class Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory is called at once, and the one server it makes serves the whole test. Its schema
    // is fetched before any configuration.
    server = NewProtocolServerFactory(fwtest::NewProvider(dir.Path()))();
    schemas = server->GetProviderSchema({}, {});
    thing = TypeOf(schemas.resource_schemas().at("fwtest_thing").block().attributes());
  }

  // Sends a configuration with no attribute set. The tests that apply changes call this first. The
  // assertion is fatal only to this helper: after a failure the calling test carries on.
  void Configure() {
    pb::ConfigureProvider::Request req;
    *req.mutable_config() = Dv(Value::Object(TypeOf(schemas.provider().block().attributes()), {}));
    ASSERT_EQ(server->ConfigureProvider({}, req).diagnostics_size(), 0);
  }

  Value Thing(values::NamedValues attrs) const { return Value::Object(thing, std::move(attrs)); }

  // Reads the MessagePack form only, and only for payloads of the fwtest_thing type. An answer
  // given as JSON would not decode here.
  Value Decoded(const pb::DynamicValue& dv) const { return *values::DecodeMsgpack(dv.msgpack(), thing); }

  // The proposed state is simply the configuration. Terraform would merge computed values from the
  // prior state into it, so a test that needs those must pass them in `config` itself.
  pb::PlanResourceChange::Request PlanRequest(const Value& prior, const Value& config) const {
    pb::PlanResourceChange::Request req;
    req.set_type_name("fwtest_thing");
    *req.mutable_prior_state() = Dv(prior);
    *req.mutable_proposed_new_state() = Dv(config);
    *req.mutable_config() = Dv(config);
    return req;
  }

  // A plan for creating `name`, as the plan engine makes it.
  Value Planned(values::NamedValues config) {
    // A null prior state is what makes this a creation. Unknown or defaulted values come from the
    // server's answer, so callers pass just the attributes they care about.
    const auto resp = server->PlanResourceChange({}, PlanRequest(Value::Null(thing), Thing(std::move(config))));
    EXPECT_EQ(resp.diagnostics_size(), 0) << Errors(resp);
    return Decoded(resp.planned_state());
  }

  // Declared before the server and therefore destroyed after it: the directory outlives the
  // provider that keeps objects in it.
  testsupport::TempDir dir;
  std::unique_ptr<server::ProtocolServer> server;
  pb::GetProviderSchema::Response schemas;
  Type thing;
};

TEST_F(Protocol, SchemasCarryFlagsNestingDescriptionsAndSharedTypeNames) {
  EXPECT_EQ(schemas.diagnostics_size(), 0);
  EXPECT_TRUE(schemas.has_server_capabilities());
  // Without this capability Terraform does not ask the provider to plan a destroy.
  EXPECT_FALSE(schemas.server_capabilities().plan_destroy());
  EXPECT_FALSE(schemas.server_capabilities().get_provider_schema_optional());
  EXPECT_EQ(schemas.functions_size(), 0);
  ASSERT_TRUE(schemas.data_source_schemas().contains("fwtest_thing"));
  ASSERT_TRUE(schemas.ephemeral_resource_schemas().contains("fwtest_token"));
  const auto& block = schemas.resource_schemas().at("fwtest_thing").block();
  EXPECT_EQ(block.description_kind(), pb::StringKind::MARKDOWN);
  // The pointers lead into `schemas`, which the fixture keeps for the whole test. Looking up by
  // name keeps the checks free of the order in which attributes are sent.
  std::map<std::string, const pb::Schema::Attribute*> by_name;
  for (const auto& a : block.attributes()) by_name[a.name()] = &a;
  EXPECT_TRUE(by_name.at("secret")->sensitive());
  EXPECT_TRUE(by_name.at("name")->required());
  EXPECT_EQ(by_name.at("name")->description_kind(), pb::StringKind::MARKDOWN);
  EXPECT_TRUE(by_name.at("port")->optional() && by_name.at("port")->computed());
  // A type travels as JSON text, so a primitive type keeps its quotation marks inside the string.
  EXPECT_EQ(by_name.at("port")->type(), "\"number\"");
  EXPECT_EQ(by_name.at("tags")->type(), R"(["set","string"])");
  const auto& rules = *by_name.at("rules");
  // An attribute is described either by a type or by a nested type; for a nested one the type
  // field must stay empty.
  EXPECT_TRUE(rules.type().empty());
  EXPECT_EQ(rules.nested_type().nesting(), pb::Schema::Object::SET);
  EXPECT_EQ(rules.nested_type().attributes_size(), 3);
  // PLAIN is the enum's zero value, so it is also what a message reads as when no kind was set.
  EXPECT_EQ(rules.nested_type().attributes(0).description_kind(), pb::StringKind::PLAIN);
  EXPECT_EQ(by_name.at("settings")->nested_type().nesting(), pb::Schema::Object::SINGLE);
  EXPECT_EQ(schemas.data_source_schemas().at("fwtest_thing").block().description(), "Reads a stored object.");

  // The metadata names the same components as the schema answer but carries no schemas. A resource
  // and a data source may share a type name because they are listed apart.
  const auto meta = server->GetMetadata({}, {});
  EXPECT_TRUE(meta.has_server_capabilities());
  ASSERT_EQ(meta.resources_size(), 1);
  EXPECT_EQ(meta.resources(0).type_name(), "fwtest_thing");
  ASSERT_EQ(meta.data_sources_size(), 1);
  EXPECT_EQ(meta.data_sources(0).type_name(), "fwtest_thing");
  ASSERT_EQ(meta.ephemeral_resources_size(), 1);
  EXPECT_EQ(meta.ephemeral_resources(0).type_name(), "fwtest_token");
}

TEST_F(Protocol, MalformedPayloadsAreErrorDiagnostics) {
  Configure();
  pb::ApplyResourceChange::Request req;
  req.set_type_name("fwtest_thing");
  // MessagePack assigns no meaning to the byte 0xc1, so no decoder can accept it. The planned
  // state below is cut short as well, yet one diagnostic is expected, about the prior state:
  // decoding ends at the first payload that fails.
  req.mutable_prior_state()->set_msgpack("\xc1");
  req.mutable_planned_state()->set_msgpack(std::string("\x81\xa1", 2));
  const auto resp = server->ApplyResourceChange({}, req);
  ASSERT_EQ(resp.diagnostics_size(), 1);
  EXPECT_EQ(resp.diagnostics(0).severity(), pb::Diagnostic::ERROR);
  EXPECT_EQ(resp.diagnostics(0).summary(), "Unable to Decode Request Value");
  EXPECT_NE(resp.diagnostics(0).detail().find("The prior state that Terraform sent"), std::string::npos);
  EXPECT_FALSE(resp.has_new_state());
  pb::PlanResourceChange::Request plan;
  plan.set_type_name("fwtest_thing");
  // Well-formed MessagePack this time, but an array of two nils where the resource's type calls
  // for an object. The length is given explicitly, as for any payload of raw bytes.
  plan.mutable_proposed_new_state()->set_msgpack(std::string("\x92\xc0\xc0", 3));
  EXPECT_EQ(server->PlanResourceChange({}, plan).diagnostics_size(), 1);
}

// Payloads come as MessagePack or JSON, an absent one is null; answers are
// MessagePack, and a call that fails before its component answers has none.
TEST_F(Protocol, PayloadsInEitherFormAnsweredInMessagePack) {
  const Value config = Thing({{"name", Value::String("a")}});
  auto json = PlanRequest(Value::Null(thing), config);
  // Dropping the field tests absence, where the request had held an encoded null.
  json.clear_prior_state();
  *json.mutable_proposed_new_state() = JsonDv(R"({"name":"a"})");
  *json.mutable_config() = JsonDv(R"({"name":"a"})");
  const auto planned = server->PlanResourceChange({}, json);
  ASSERT_EQ(planned.diagnostics_size(), 0) << Errors(planned);
  EXPECT_TRUE(planned.planned_state().json().empty());
  // The same configuration planned from JSON and from MessagePack must give equal states.
  EXPECT_EQ(Decoded(planned.planned_state()), Planned({{"name", Value::String("a")}}));
  EXPECT_EQ(planned.requires_replace_size(), 0);

  pb::ReadResource::Request read;
  // An unknown type name fails before any resource is found, so the answer has no state at all,
  // not an encoded null.
  read.set_type_name("fwtest_nope");
  EXPECT_FALSE(server->ReadResource({}, read).has_new_state());
  pb::ReadDataSource::Request ds;
  ds.set_type_name("fwtest_thing");
  ds.mutable_config()->set_msgpack("\xc1");
  const auto unread = server->ReadDataSource({}, ds);
  EXPECT_EQ(unread.diagnostics_size(), 1);
  EXPECT_FALSE(unread.has_state());
}

// Private data is a JSON object of notes; it comes back as it came, also
// from a call that did not run, and bytes that hold no object are an error
// that leaves them as they were.
TEST_F(Protocol, PrivateDataComesBackWhateverTheOutcome) {
  Configure();
  // Written with sorted keys and no blanks, the form in which ProviderData encodes notes. The
  // comparisons below are byte for byte, so another spelling of the same object could come back
  // different.
  const std::string notes = R"({"a":[1,"x"],"b":true})";
  pb::ReadResource::Request read;
  read.set_type_name("fwtest_nope");
  // These bytes are not JSON, but the call stops at the unknown type and must hand them back
  // unchanged. Losing them would make Terraform store empty private data.
  read.set_private_("read-private");
  EXPECT_EQ(server->ReadResource({}, read).private_(), "read-private");

  auto plan = PlanRequest(Value::Null(thing), Thing({{"name", Value::String("a")}}));
  plan.set_prior_private(notes);
  const auto planned = server->PlanResourceChange({}, plan);
  EXPECT_EQ(planned.diagnostics_size(), 0) << Errors(planned);
  EXPECT_EQ(planned.planned_private(), notes);
  // The same request with bytes that hold no object: now the type is known, the notes are decoded,
  // and the call is refused without a planned state.
  plan.set_prior_private("plan-private");
  const auto refused = server->PlanResourceChange({}, plan);
  ASSERT_EQ(refused.diagnostics_size(), 1);
  EXPECT_EQ(refused.diagnostics(0).summary(), "Error Decoding Private State");
  EXPECT_EQ(refused.planned_private(), "plan-private");
  EXPECT_FALSE(refused.has_planned_state());
  // With an unknown type the same undecodable bytes come back too.
  plan.set_type_name("fwtest_nope");
  EXPECT_EQ(server->PlanResourceChange({}, plan).planned_private(), "plan-private");

  // Uses the state from the successful plan above. Only the type name and the private data of
  // `plan` were changed since, so its configuration still matches.
  pb::ApplyResourceChange::Request apply;
  apply.set_type_name("fwtest_thing");
  *apply.mutable_prior_state() = Dv(Value::Null(thing));
  *apply.mutable_planned_state() = planned.planned_state();
  *apply.mutable_config() = plan.config();
  apply.set_planned_private(notes);
  const auto applied = server->ApplyResourceChange({}, apply);
  EXPECT_EQ(applied.diagnostics_size(), 0) << Errors(applied);
  EXPECT_EQ(applied.private_(), notes);
  // The request is reused with a planned state that cannot be decoded, so the apply fails early
  // and the private bytes must still return.
  apply.mutable_planned_state()->set_msgpack("\xc1");
  apply.set_planned_private("apply-private");
  EXPECT_EQ(server->ApplyResourceChange({}, apply).private_(), "apply-private");
}

TEST_F(Protocol, ReplacementPathsImportsRawStatesAndFunctions) {
  Configure();
  const Value planned = Planned({{"name", Value::String("a")}});
  pb::ApplyResourceChange::Request apply;
  apply.set_type_name("fwtest_thing");
  *apply.mutable_prior_state() = Dv(Value::Null(thing));
  *apply.mutable_planned_state() = Dv(planned);
  *apply.mutable_config() = Dv(planned);
  // The applied state, with its computed values filled in, serves as the prior state of the next
  // plan.
  const Value state = Decoded(server->ApplyResourceChange({}, apply).new_state());
  // Only the name differs from the prior state, so a path for any other attribute would be a false
  // replacement.
  const Value renamed = state.WithAttribute("name", Value::String("b"));
  const auto plan = server->PlanResourceChange({}, PlanRequest(state, renamed));
  ASSERT_EQ(plan.requires_replace_size(), 1) << Errors(plan);
  ASSERT_EQ(plan.requires_replace(0).steps_size(), 1);
  EXPECT_EQ(plan.requires_replace(0).steps(0).attribute_name(), "name");

  pb::ImportResourceState::Request import;
  import.set_type_name("fwtest_thing");
  import.set_id("thing-1");
  const auto imported = server->ImportResourceState({}, import);
  ASSERT_EQ(imported.imported_resources_size(), 1);
  EXPECT_EQ(imported.imported_resources(0).type_name(), "fwtest_thing");
  // An import yields the id alone and leaves the other attributes null; Terraform reads the object
  // afterwards to fill them.
  EXPECT_EQ(Decoded(imported.imported_resources(0).state()), Thing({{"id", Value::String("thing-1")}}));

  pb::UpgradeResourceState::Request upgrade;
  upgrade.set_type_name("fwtest_thing");
  // A request with no raw state is not an error: it upgrades to a null state of the resource's
  // type.
  const auto empty = server->UpgradeResourceState({}, upgrade);
  EXPECT_EQ(empty.diagnostics_size(), 0) << Errors(empty);
  EXPECT_TRUE(Decoded(empty.upgraded_state()).IsNull());
  (*upgrade.mutable_raw_state()->mutable_flatmap())["id"] = "thing-1";
  const auto flatmap = server->UpgradeResourceState({}, upgrade);
  ASSERT_EQ(flatmap.diagnostics_size(), 1);
  EXPECT_EQ(flatmap.diagnostics(0).detail(), "State in the flatmap form is not supported.");
  EXPECT_FALSE(flatmap.has_upgraded_state());

  pb::CallFunction::Request call;
  call.set_name("f");
  // A function call reports failure through its own error text, since its response has no
  // diagnostics.
  EXPECT_EQ(server->CallFunction({}, call).error().text(),
            "Function Not Found: the provider has no function named \"f\".");
  const auto functions = server->GetFunctions({}, {});
  EXPECT_EQ(functions.diagnostics_size(), 0);
  EXPECT_EQ(functions.functions_size(), 0);
}

// The attribute names of a diagnostic's path; "#" for any other step.
template <class Response>
std::vector<std::vector<std::string>> Paths(const Response& resp) {
  std::vector<std::vector<std::string>> out;
  for (const auto& d : resp.diagnostics()) {
    // The entry is added before the steps are read, so a diagnostic without a path gives an empty
    // list and the positions keep matching those of the diagnostics.
    auto& steps = out.emplace_back();
    for (const auto& s : d.attribute().steps()) steps.push_back(s.has_attribute_name() ? s.attribute_name() : "#");
  }
  return out;
}

TEST_F(Protocol, ValidationReportsOnTheAttributePath) {
  pb::ValidateResourceConfig::Request req;
  req.set_type_name("fwtest_thing");
  // Of the values below, port 0 and scheme "ftp" are refused by their validators and revision
  // because it is read-only, even though its value is unknown. The unknown protocol draws no
  // diagnostic, as there is no value to judge yet. That makes three.
  const Type rule = thing.AttributeType("rules")->ElementType();
  *req.mutable_config() = Dv(Thing(
      {{"name", Value::String("a")},
       {"port", Value::Int(0)},
       {"protocol", Value::Unknown(Type::String())},
       {"revision", Value::Unknown(Type::Number())},
       {"rules",
        Value::Set(rule, {Value::Object(rule, {{"path", Value::String("/")}, {"scheme", Value::String("ftp")}})})}}));
  const auto resp = server->ValidateResourceConfig({}, req);
  // A set element cannot be named on the wire: its diagnostic is on the set,
  // its detail names the nested attribute.
  EXPECT_EQ(Paths(resp), (std::vector<std::vector<std::string>>{{"port"}, {"revision"}, {"rules"}})) << Errors(resp);
  // Fatal, because the checks below index into the diagnostics.
  ASSERT_EQ(resp.diagnostics_size(), 3);
  EXPECT_EQ(resp.diagnostics(1).summary(), "Invalid Configuration for Read-Only Attribute");
  EXPECT_NE(resp.diagnostics(2).detail().find("Attribute rules[...].scheme value must be one of"), std::string::npos)
      << Errors(resp);
}

// What no test provider gives: warnings, steps into maps and lists, and a
// value that does not fit its schema's type.
TEST(Translation, WarningsPathStepsAndValuesThatDoNotFitTheirSchema) {
  const Type object = Type::Object({{"id", Type::String()}});
  // The state pairs a string with an object type, so encoding it must fail.
  fwserver::ReadResourceResponse resp{.NewState = fwserver::SchemaValue{Value::String("x"), object}};
  resp.Diagnostics.AddAttributeWarning(path::Root("labels").AtMapKey("env"), "Odd Label", "w");
  resp.Diagnostics.AddAttributeError(path::Root("ports").AtListIndex(2).AtName("number"), "Bad Port", "e");
  // The translation takes the request along with the response, and the private bytes come back
  // from it.
  pb::ReadResource::Request req;
  req.set_private_("p");
  const auto out = protocol::ToProto(resp, req);
  EXPECT_EQ(out.private_(), "p");
  // The warning and the error added above, plus the one that the encoding adds.
  ASSERT_EQ(out.diagnostics_size(), 3);
  EXPECT_EQ(out.diagnostics(0).severity(), pb::Diagnostic::WARNING);
  const auto& map_key = out.diagnostics(0).attribute();
  ASSERT_EQ(map_key.steps_size(), 2);
  EXPECT_EQ(map_key.steps(0).attribute_name(), "labels");
  // Map keys and list indexes travel in different fields of a step: "env" as a string key here, 2
  // as an integer key below.
  EXPECT_EQ(map_key.steps(1).element_key_string(), "env");
  EXPECT_EQ(out.diagnostics(1).severity(), pb::Diagnostic::ERROR);
  const auto& index = out.diagnostics(1).attribute();
  ASSERT_EQ(index.steps_size(), 3);
  EXPECT_EQ(index.steps(1).element_key_int(), 2);
  EXPECT_EQ(index.steps(2).attribute_name(), "number");
  // The encoding's error comes last; the state is there, and empty.
  EXPECT_EQ(out.diagnostics(2).summary(), "Unable to Encode Response Value");
  EXPECT_FALSE(out.diagnostics(2).has_attribute());
  // Unlike a call that fails before its component answers, this one did have a state to send, so
  // the field is set.
  EXPECT_TRUE(out.has_new_state());
  EXPECT_TRUE(out.new_state().msgpack().empty());

  // With a value that fits the type, the same response encodes and decodes back to an equal value.
  resp.NewState->Value = Value::Object(object, {{"id", Value::String("x")}});
  EXPECT_EQ(*values::DecodeMsgpack(protocol::ToProto(resp, req).new_state().msgpack(), object), resp.NewState->Value);
}

TEST_F(Protocol, LogLinesCarryTheComponentTypeButNeverAttributeValues) {
  // Through the protocol layer, as the plug-in serves calls.
  std::vector<nlohmann::json> lines;
  // Every line must be a JSON object on its own, as parsing throws otherwise. The sink writes into
  // `lines` by reference, so `lines` has to outlive the service.
  auto sink = std::make_shared<const log::Sink>(log::Levels{}, [&](std::string_view line) {
    lines.push_back(nlohmann::json::parse(line));
  });
  // A second server on the same directory, separate from the fixture's. It needs its own
  // configuration, which is sent through the service so that the call is logged too.
  server::ProviderService service(NewProtocolServerFactory(fwtest::NewProvider(dir.Path()))(), log::Context(sink),
                                  server::PayloadDump());
  pb::ConfigureProvider::Request configure;
  *configure.mutable_config() = Dv(Value::Object(TypeOf(schemas.provider().block().attributes()),
                                                 {{"api_key", Value::String("key-that-must-not-leak")}}));
  pb::ConfigureProvider::Response configured;
  service.ConfigureProvider(nullptr, &configure, &configured);
  pb::ApplyResourceChange::Request req;
  req.set_type_name("fwtest_thing");
  // Planned on the fixture's server, whose calls do not pass through this sink. The secret still
  // travels in the apply request below, where a careless log line would show it.
  const Value planned = Planned({{"name", Value::String("a")}, {"secret", Value::String("secret-that-must-not-leak")}});
  *req.mutable_prior_state() = Dv(Value::Null(thing));
  *req.mutable_planned_state() = Dv(planned);
  *req.mutable_config() = Dv(planned);
  pb::ApplyResourceChange::Response applied;
  service.ApplyResourceChange(nullptr, &req, &applied);
  EXPECT_EQ(applied.diagnostics_size(), 0) << Errors(applied);

  bool create_logged = false;
  for (const auto& line : lines) {
    // Checked on every line, including those of the configuration call with its API key; both
    // values share this marker.
    EXPECT_EQ(line.dump().find("must-not-leak"), std::string::npos) << line.dump();
    if (line["tf_rpc"] != "ApplyResourceChange") continue;
    EXPECT_EQ(line["tf_resource_type"], "fwtest_thing") << line.dump();
    // Without a line known to come from the create, the search for leaks would also pass on an
    // empty log.
    create_logged = create_logged || (line["@module"] == "sdk.framework" &&
                                      line["@message"].get<std::string>().find("Resource Create") != std::string::npos);
  }
  EXPECT_TRUE(create_logged);
}

}  // namespace
}  // namespace platform::framework
