/*
 * Implements a small Terraform provider with one resource, one data source and one ephemeral
 * resource, for driving the framework through normal and failing operations. The provider's
 * Configure builds one shared Data value, each component picks it up through Configured, and
 * operations that need it check Ready first. The resource writes its objects through Store, and
 * the data source reads the same files back by id. Config, plan and state values pass through
 * plain structs whose Attributes lists tie members to schema names. Certain names and descriptions
 * act as switches that make an operation fail, throw or do nothing.
 */
#include "tests/framework/fwtest/provider.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/values/msgpack.h"

namespace fwtest {

namespace {

namespace fw = platform::framework;
namespace schema = fw::schema;
namespace types = fw::types;
using fw::Context;
using platform::values::Value;

// Published by the provider's Configure to every component.
struct Data {
  // Leads every generated id and token. Configure puts "thing" here when the configuration gives
  // no prefix, so it is not empty.
  std::string prefix;
  std::filesystem::path dir;
};

// One element of the rules set. GetType supplies the same element type to the schema default, to
// Thing and to ThingView, so a set can move between them unchanged.
struct Rule {
  types::String Path;
  types::String Scheme;
  types::Int64 Weight;
  static auto Attributes() {
    return fw::Fields(fw::Field("path", &Rule::Path), fw::Field("scheme", &Rule::Scheme),
                      fw::Field("weight", &Rule::Weight));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<Rule>(); }
};

struct Settings {
  types::String Color;
  types::Int64 Size;
  static auto Attributes() {
    return fw::Fields(fw::Field("color", &Settings::Color), fw::Field("size", &Settings::Size));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<Settings>(); }
};

// The resource's whole object, used for plan, state and stored file alike. Its field names match
// the attributes of ThingSchema one for one, so an attribute added in one place has to be added in
// the other.
struct Thing {
  types::String Id;
  types::String Name;
  types::String Description;
  types::Int64 Port;
  types::String Protocol;
  types::Int64 Level;
  types::Bool Agree;
  types::Bool Enabled;
  types::String Secret;
  types::String CreatedAt;
  types::Int64 Revision;
  types::Set Tags;
  types::Map Labels;
  types::Set Rules;
  // Inside Thing this member hides the struct of the same name, which is why Attributes below has
  // to write fwtest::Settings to reach the type.
  types::Object Settings;
  static auto Attributes() {
    // Scalar members imply their type, but a Set, Map or Object member does not say what it holds,
    // so those fields pass the type as a third argument.
    return fw::Fields(fw::Field("id", &Thing::Id), fw::Field("name", &Thing::Name),
                      fw::Field("description", &Thing::Description), fw::Field("port", &Thing::Port),
                      fw::Field("protocol", &Thing::Protocol), fw::Field("level", &Thing::Level),
                      fw::Field("agree", &Thing::Agree), fw::Field("enabled", &Thing::Enabled),
                      fw::Field("secret", &Thing::Secret), fw::Field("created_at", &Thing::CreatedAt),
                      fw::Field("revision", &Thing::Revision),
                      fw::Field("tags", &Thing::Tags, types::SetType(types::StringType())),
                      fw::Field("labels", &Thing::Labels, types::MapType(types::StringType())),
                      fw::Field("rules", &Thing::Rules, types::SetType(Rule::GetType())),
                      fw::Field("settings", &Thing::Settings, fwtest::Settings::GetType()));
  }
};

// The data source's view of a stored thing.
struct ThingView {
  types::String Id;
  types::String Name;
  types::Int64 Port;
  types::String Prefix;
  types::Set Rules;
  static auto Attributes() {
    return fw::Fields(fw::Field("id", &ThingView::Id), fw::Field("name", &ThingView::Name),
                      fw::Field("port", &ThingView::Port), fw::Field("prefix", &ThingView::Prefix),
                      fw::Field("rules", &ThingView::Rules, types::SetType(Rule::GetType())));
  }
};

// The member Value is bound to the attribute "token"; the string in Attributes is what counts, not
// the member's name.
struct Token {
  types::String Name;
  types::String Value;
  static auto Attributes() { return fw::Fields(fw::Field("name", &Token::Name), fw::Field("token", &Token::Value)); }
};

struct ProviderModel {
  types::String Prefix;
  types::String ApiKey;
  static auto Attributes() {
    return fw::Fields(fw::Field("prefix", &ProviderModel::Prefix), fw::Field("api_key", &ProviderModel::ApiKey));
  }
};

// Both branches give the same names and value types and differ in flags, validators and defaults.
// That lets the data source hand on a set of rules stored by the resource without converting it.
std::vector<schema::Attribute> RuleAttributes(bool computed_only) {
  if (computed_only) {
    return {schema::StringAttribute{.Name = "path", .Computed = true},
            schema::StringAttribute{.Name = "scheme", .Computed = true},
            schema::Int64Attribute{.Name = "weight", .Computed = true}};
  }
  // A rule that leaves out weight is planned with weight 1. The attribute is Computed as well as
  // Optional because the provider supplies that value.
  return {schema::StringAttribute{.Name = "path", .Required = true, .Description = "Path matched."},
          schema::StringAttribute{.Name = "scheme",
                                  .Required = true,
                                  .Description = "Scheme forwarded to.",
                                  .Validators = {fw::stringvalidator::OneOf("http", "https")}},
          schema::Int64Attribute{
              .Name = "weight", .Optional = true, .Computed = true, .Description = "Weight.", .Default = 1}};
}

// The modifiers follow from what the methods write. Create alone sets id and created_at, so
// UseStateForUnknown carries them into later plans, and Update relies on this to save under a
// known id. Update raises revision, so that attribute has no such modifier: a plan promising the
// old number would contradict the result. Changing name or tags replaces the object instead of
// updating it. An omitted rules becomes an empty set, not null, while settings has no default and
// is filled in by Create.
schema::Schema ThingSchema() {
  return schema::Schema{
      .MarkdownDescription = "Test --- An object kept in a file.",
      .Attributes = {
          schema::StringAttribute{
              .Name = "id", .Computed = true, .PlanModifiers = {fw::planmodifier::UseStateForUnknown()}},
          schema::StringAttribute{.Name = "name",
                                  .Required = true,
                                  .MarkdownDescription = "Changing it makes a **new** object.",
                                  .PlanModifiers = {fw::planmodifier::RequiresReplace()}},
          schema::StringAttribute{.Name = "description", .Optional = true},
          schema::Int64Attribute{.Name = "port",
                                 .Optional = true,
                                 .Computed = true,
                                 .Validators = {fw::int64validator::Between(1, 65535)},
                                 .Default = 8080},
          schema::StringAttribute{
              .Name = "protocol", .Optional = true, .Validators = {fw::stringvalidator::OneOf("tcp", "udp")}},
          schema::Int64Attribute{
              .Name = "level", .Optional = true, .Validators = {fw::int64validator::OneOf({1, 2, 3})}},
          schema::BoolAttribute{.Name = "agree", .Optional = true, .Validators = {fw::boolvalidator::Equals(true)}},
          schema::BoolAttribute{.Name = "enabled", .Optional = true, .Computed = true, .Default = true},
          schema::StringAttribute{.Name = "secret", .Optional = true, .Sensitive = true},
          schema::StringAttribute{
              .Name = "created_at", .Computed = true, .PlanModifiers = {fw::planmodifier::UseStateForUnknown()}},
          schema::Int64Attribute{.Name = "revision", .Computed = true},
          schema::SetAttribute{.Name = "tags",
                               .ElementType = types::StringType(),
                               .Optional = true,
                               .PlanModifiers = {fw::planmodifier::RequiresReplace()}},
          schema::MapAttribute{.Name = "labels", .ElementType = types::StringType(), .Optional = true},
          schema::SetNestedAttribute{.Name = "rules",
                                     .NestedObject = {.Attributes = RuleAttributes(false)},
                                     .Optional = true,
                                     .Computed = true,
                                     .Default = types::Set::Empty(Rule::GetType())},
          schema::SingleNestedAttribute{.Name = "settings",
                                        .Attributes = {schema::StringAttribute{.Name = "color", .Required = true},
                                                       schema::Int64Attribute{.Name = "size", .Optional = true}},
                                        .Optional = true,
                                        .Computed = true,
                                        .PlanModifiers = {fw::planmodifier::UseStateForUnknown()}},
      }};
}

// The one place where the components find the provider's data.
template <class Response>
std::shared_ptr<const Data> DataFrom(const std::any& provider_data, Response& resp) {
  // Absent data is not an error at this point; the component just stays without data, and Ready
  // reports it if an operation is then tried.
  if (!provider_data.has_value()) return nullptr;
  // any_cast matches the exact type, so Configure has to publish a shared_ptr to const Data. A
  // shared_ptr to plain Data would end in the error below.
  if (const auto* d = std::any_cast<std::shared_ptr<const Data>>(&provider_data)) return *d;
  resp.Diagnostics.AddError("Unexpected Configure Type", "The provider data has another type.");
  return nullptr;
}

// Objects are files named after their id, holding the state as MessagePack.
class Store {
 public:
  explicit Store(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // Numbers come from one counter file shared by all prefixes. With no counter file the read
  // fails, n stays 0, 1 is written back and the id is "thing-1"; the next call reads 1 and gives
  // "thing-2". Each stream is a temporary that closes at the end of its statement, so the new
  // count is written out before the id is returned.
  std::string NextId(const std::string& prefix) const {
    const auto counter = dir_ / "counter";
    long n = 0;
    std::ifstream(counter) >> n;
    std::ofstream(counter) << ++n;
    return prefix + "-" + std::to_string(n);
  }
  // Opening the file truncates it, so a second Put under the same id replaces the whole object.
  void Put(const std::string& id, const Value& state) const {
    std::ofstream(dir_ / (id + ".msgpack"), std::ios::binary)
        << *platform::values::EncodeMsgpack(state, state.GetType());
  }
  // The type has to be the resource's full object type, as the bytes are decoded against it. A
  // missing file and bytes that do not decode both give nullopt.
  std::optional<Value> Get(const std::string& id, const platform::values::Type& type) const {
    std::ifstream in(dir_ / (id + ".msgpack"), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto v = platform::values::DecodeMsgpack(bytes.str(), type);
    if (!v) return std::nullopt;
    return std::move(v).value();
  }
  // Removing a file that is already gone is not an error for std::filesystem::remove, so deleting
  // an object twice succeeds.
  void Remove(const std::string& id) const { std::filesystem::remove(dir_ / (id + ".msgpack")); }

 private:
  std::filesystem::path dir_;
};

// Shared by the three components: the provider data they were configured
// with, and the error when it is missing.
class Configured : public fw::component::WithConfigure {
 public:
  void Configure(const Context&, const fw::component::ConfigureRequest& req,
                 fw::component::ConfigureResponse& resp) override {
    data_ = DataFrom(req.ProviderData, resp);
  }

 protected:
  // Call this before store() or any use of data_, since both dereference the pointer. Callers test
  // HasError first, so a failed read of the request does not also add the "Unconfigured" error.
  template <class Response>
  bool Ready(Response& resp) const {
    if (data_) return true;
    resp.Diagnostics.AddError("Unconfigured", "The provider has not been configured.");
    return false;
  }
  [[nodiscard]] Store store() const { return Store(data_->dir); }

  std::shared_ptr<const Data> data_;
};

class ThingResource : public fw::resource::Resource, public Configured, public fw::resource::ResourceWithImportState {
 public:
  void Metadata(const Context&, const fw::resource::MetadataRequest& req,
                fw::resource::MetadataResponse& resp) override {
    resp.TypeName = req.ProviderTypeName + "_thing";
  }

  void Schema(const Context&, const fw::resource::SchemaRequest&, fw::resource::SchemaResponse& resp) override {
    resp.Schema = ThingSchema();
  }

  void Create(const Context& ctx, const fw::resource::CreateRequest& req, fw::resource::CreateResponse& resp) override {
    Thing thing;
    resp.Diagnostics.Append(req.Plan.Get(ctx, thing));
    if (resp.Diagnostics.HasError() || !Ready(resp)) return;
    // NextId advances the counter on disk, so it runs only after the plan was read and Ready
    // passed; a create rejected earlier uses up no number.
    const std::string id = store().NextId(data_->prefix);
    thing.Id = types::String::Value(id);
    thing.CreatedAt = types::String::Value("created-" + id);
    thing.Revision = types::Int64::Value(1);
    // Settings is unknown here when the configuration omits it, since a new object has no prior
    // state to copy from. It must be known before the state is returned, so it becomes an object
    // with color "none".
    if (thing.Settings.IsUnknown()) {
      auto [settings, d] = types::ObjectValueFrom(ctx, Settings::GetType(), Settings{types::String::Value("none"), {}});
      resp.Diagnostics.Append(d);
      thing.Settings = settings;
    }
    if (thing.Name.ValueString() == "fail-after-create") {
      // The object exists; only its id is recorded, beside the error.
      resp.Diagnostics.Append(resp.State.SetAttribute(ctx, fw::path::Root("id"), thing.Id));
      // Save has to come before AddError, because it stores nothing once the diagnostics hold an
      // error.
      Save(ctx, thing, resp);
      resp.Diagnostics.AddError("Create Failed", "The object was stored, then a later step failed.");
      return;
    }
    Save(ctx, thing, resp);
    resp.Diagnostics.Append(resp.State.Set(ctx, thing));
  }

  // Only the id is taken from the incoming state; the rest is replaced by what the file holds, so
  // changes made to the file show up as drift. With no stored object the resource leaves the
  // state, and Terraform plans to create it again.
  void Read(const Context& ctx, const fw::resource::ReadRequest& req, fw::resource::ReadResponse& resp) override {
    Thing thing;
    resp.Diagnostics.Append(req.State.Get(ctx, thing));
    if (resp.Diagnostics.HasError() || !Ready(resp)) return;
    const auto stored = store().Get(thing.Id.ValueString(), req.State.Raw.GetType());
    if (!stored) {
      resp.State.RemoveResource(ctx);
      return;
    }
    resp.Diagnostics.Append(fw::tfsdk::State(*stored).Get(ctx, thing));
    resp.Diagnostics.Append(resp.State.Set(ctx, thing));
  }

  void Update(const Context& ctx, const fw::resource::UpdateRequest& req, fw::resource::UpdateResponse& resp) override {
    Thing thing;
    Thing prior;
    resp.Diagnostics.Append(req.Plan.Get(ctx, thing));
    resp.Diagnostics.Append(req.State.Get(ctx, prior));
    if (resp.Diagnostics.HasError() || !Ready(resp)) return;
    if (thing.Description.ValueString() == "skip-update") return;  // the prior state stays
    // This throws before Save, so the stored file keeps its previous content.
    if (thing.Description.ValueString() == "throw-in-update") throw std::runtime_error("the update blew up");
    // The count goes on from the prior state, because the plan holds no known revision: an object
    // at revision 1 is saved with 2.
    thing.Revision = types::Int64::Value(prior.Revision.ValueInt64() + 1);
    Save(ctx, thing, resp);
    resp.Diagnostics.Append(resp.State.Set(ctx, thing));
  }

  void Delete(const Context& ctx, const fw::resource::DeleteRequest& req, fw::resource::DeleteResponse& resp) override {
    Thing thing;
    resp.Diagnostics.Append(req.State.Get(ctx, thing));
    if (resp.Diagnostics.HasError() || !Ready(resp)) return;
    // The description comes from the state, not the configuration, so the object has to be updated
    // to another description before it can be deleted.
    if (thing.Description.ValueString() == "refuse-delete") {
      resp.Diagnostics.AddError("Delete Refused", "This object refuses to be deleted.");
      return;
    }
    store().Remove(thing.Id.ValueString());
  }

  // Sets nothing but the id, which is all Read needs: Terraform reads the resource after an
  // import, and that fills in the other attributes from the file.
  void ImportState(const Context& ctx, const fw::resource::ImportStateRequest& req,
                   fw::resource::ImportStateResponse& resp) override {
    resp.Diagnostics.Append(resp.State.SetAttribute(ctx, fw::path::Root("id"), types::String::Value(req.ID)));
  }

 private:
  // Builds the full object in a state of its own, starting from a null value of the schema's type,
  // and leaves resp.State alone. Create depends on this when it fails on purpose: the file gets
  // the whole object while the response carries only the id.
  template <class Response>
  void Save(const Context& ctx, const Thing& thing, Response& resp) const {
    fw::tfsdk::State whole(Value::Null(resp.State.Raw.GetType()));
    resp.Diagnostics.Append(whole.Set(ctx, thing));
    // The check covers every error in the response so far, not just those from Set. Unknown values
    // are turned into nulls so that a later read gets none back.
    if (!resp.Diagnostics.HasError()) store().Put(thing.Id.ValueString(), whole.Raw.UnknownsAsNull());
  }
};

class ThingDataSource : public fw::datasource::DataSource, public Configured {
 public:
  void Metadata(const Context&, const fw::datasource::MetadataRequest& req,
                fw::datasource::MetadataResponse& resp) override {
    resp.TypeName = req.ProviderTypeName + "_thing";
  }

  void Schema(const Context&, const fw::datasource::SchemaRequest&, fw::datasource::SchemaResponse& resp) override {
    resp.Schema = schema::Schema{
        .Description = "Reads a stored object.",
        .Attributes = {schema::StringAttribute{.Name = "id", .Required = true},
                       schema::StringAttribute{.Name = "name", .Computed = true},
                       schema::Int64Attribute{.Name = "port", .Computed = true},
                       schema::StringAttribute{.Name = "prefix", .Computed = true},
                       schema::SetNestedAttribute{
                           .Name = "rules", .NestedObject = {.Attributes = RuleAttributes(true)}, .Computed = true}}};
  }

  void Read(const Context& ctx, const fw::datasource::ReadRequest& req, fw::datasource::ReadResponse& resp) override {
    ThingView view;
    resp.Diagnostics.Append(req.Config.Get(ctx, view));
    if (resp.Diagnostics.HasError() || !Ready(resp)) return;
    // The file holds the resource's object, so it is decoded with the resource's type and not with
    // this data source's smaller schema.
    const auto stored = store().Get(view.Id.ValueString(), ThingSchema().ObjectType());
    if (!stored) {
      resp.Diagnostics.AddAttributeError(fw::path::Root("id"), "Not Found",
                                         "No object has the id " + view.Id.ValueString() + ".");
      return;
    }
    Thing thing;
    resp.Diagnostics.Append(fw::tfsdk::State(*stored).Get(ctx, thing));
    view.Name = thing.Name;
    view.Port = thing.Port;
    view.Rules = thing.Rules;
    // The prefix is not part of the stored object; this is the one the provider is configured with
    // now, which can differ from the one in the id.
    view.Prefix = types::String::Value(data_->prefix);
    resp.Diagnostics.Append(resp.State.Set(ctx, view));
  }
};

class TokenEphemeral : public fw::ephemeral::EphemeralResource, public Configured {
 public:
  void Metadata(const Context&, const fw::ephemeral::MetadataRequest& req,
                fw::ephemeral::MetadataResponse& resp) override {
    resp.TypeName = req.ProviderTypeName + "_token";
  }

  void Schema(const Context&, const fw::ephemeral::SchemaRequest&, fw::ephemeral::SchemaResponse& resp) override {
    resp.Schema = schema::Schema{
        .Attributes = {schema::StringAttribute{.Name = "name", .Optional = true},
                       schema::StringAttribute{.Name = "token", .Computed = true, .Sensitive = true}}};
  }

  void Open(const Context& ctx, const fw::ephemeral::OpenRequest& req, fw::ephemeral::OpenResponse& resp) override {
    Token token;
    resp.Diagnostics.Append(req.Config.Get(ctx, token));
    if (resp.Diagnostics.HasError() || !Ready(resp)) return;
    // Derived from prefix and name alone and not written to the store, so equal input gives an
    // equal token: prefix "thing" and name "a" give "thing-token-a".
    token.Value = types::String::Value(data_->prefix + "-token-" + token.Name.ValueString());
    resp.Diagnostics.Append(resp.Result.Set(ctx, token));
  }
};

class Provider : public fw::provider::Provider, public fw::provider::ProviderWithEphemeralResources {
 public:
  explicit Provider(std::filesystem::path dir) : dir_(std::move(dir)) {}

  void Metadata(const Context&, const fw::provider::MetadataRequest&, fw::provider::MetadataResponse& resp) override {
    resp.TypeName = kTypeName;
    resp.Version = "0.0.1";
  }

  void Schema(const Context&, const fw::provider::SchemaRequest&, fw::provider::SchemaResponse& resp) override {
    resp.Schema = schema::Schema{
        .Attributes = {schema::StringAttribute{.Name = "prefix", .Optional = true},
                       schema::StringAttribute{.Name = "api_key", .Optional = true, .Sensitive = true}}};
  }

  // If the configuration cannot be read, no data is published. Otherwise all three kinds of
  // component share one immutable Data, whose type must stay the one DataFrom casts to.
  void Configure(const Context& ctx, const fw::provider::ConfigureRequest& req,
                 fw::provider::ConfigureResponse& resp) override {
    ProviderModel model;
    resp.Diagnostics.Append(req.Config.Get(ctx, model));
    if (resp.Diagnostics.HasError()) return;
    // An unset prefix and an empty one are treated alike, and both become "thing".
    const std::string prefix = model.Prefix.ValueString().empty() ? "thing" : model.Prefix.ValueString();
    auto data = std::make_shared<const Data>(Data{prefix, dir_});
    resp.ResourceData = data;
    resp.DataSourceData = data;
    resp.EphemeralResourceData = data;
  }

  // The factory makes a new resource on each call, with data_ still null, so every instance needs
  // its own Configure before other operations. The same holds for the two lists below.
  std::vector<fw::ResourceFactory> Resources(const Context&) override {
    return {[] { return std::make_unique<ThingResource>(); }};
  }
  std::vector<fw::DataSourceFactory> DataSources(const Context&) override {
    return {[] { return std::make_unique<ThingDataSource>(); }};
  }
  std::vector<fw::EphemeralResourceFactory> EphemeralResources(const Context&) override {
    return {[] { return std::make_unique<TokenEphemeral>(); }};
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace

// The returned factory owns the path and copies it into each provider it makes, so it can be
// called repeatedly and outlive the caller's argument.
platform::framework::ProviderFactory NewProvider(std::filesystem::path dir) {
  return [dir = std::move(dir)] { return std::make_unique<Provider>(dir); };
}

}  // namespace fwtest
