/*
 * Serves the Terraform plug-in protocol for one provider. The first call that needs the catalog
 * reads it from the provider once, together with a ready schema response, and both stay unchanged
 * afterwards. A typical call looks up the type by name, decodes the request's values against its
 * schema, runs the engine or a freshly made component, and encodes the result. Failures along the
 * way are gathered in one diagnostics list that is put into the response last. ConfigureProvider
 * stores the data that later component calls receive, so it has to come before calls that need
 * that data.
 */
#include "platform/framework/providerserver.h"

#include <mutex>
#include <shared_mutex>

#include "platform/framework/catalog.h"
#include "platform/framework/engine.h"
#include "platform/framework/protocol.h"
#include "platform/values/json.h"

namespace platform::framework {

namespace {

namespace pb = tfplugin6;
using values::Value;

void FrameworkTrace(const Context& ctx, std::string_view message) {
  ctx.Write(log::Logger::Framework, log::Level::Trace, message);
}

// Runs one provider-defined method on `resp`, between trace lines, and
// collects its diagnostics.
template <class Response, class Method>
Response Run(const Context& ctx, std::string_view what, Response resp, Method&& method, diag::Diagnostics& d) {
  // Asked once, so that the message strings are built only when they will be written and the two
  // trace lines appear as a pair.
  const bool tracing = ctx.Enabled(log::Logger::Framework, log::Level::Trace);
  if (tracing) FrameworkTrace(ctx, "Calling provider defined " + std::string(what));
  // The response arrives already filled with what is to hold if the method sets nothing, such as
  // the prior state. Each caller chooses that starting value.
  method(resp);
  if (tracing) FrameworkTrace(ctx, "Called provider defined " + std::string(what));
  // Adds to the caller's list, so a later d.HasError() also sees errors from earlier steps of the
  // same call.
  d.Append(resp.Diagnostics);
  return resp;
}

// Used for both the metadata and the schema response, so that the two cannot disagree. The false
// value for moving state matches MoveResourceState, which refuses every request.
pb::ServerCapabilities Capabilities() {
  pb::ServerCapabilities c;
  c.set_plan_destroy(false);
  c.set_get_provider_schema_optional(false);
  c.set_move_resource_state(false);
  return c;
}

// A template because the maps for resources, data sources and ephemeral resources hold different
// entry types. Each entry must have a non-null schema.
template <class Map>
void SchemasToProto(const Map& entries, google::protobuf::Map<std::string, pb::Schema>* out) {
  for (const auto& [name, e] : entries) (*out)[name] = protocol::ToProto(*e.schema);
}

// The data an RPC brought, decoded against a type; errors become a
// diagnostic naming the field.
bool DecodeInto(const pb::DynamicValue& dv, const values::Type& type, const char* field, Value& out,
                diag::Diagnostics& d) {
  // On failure `out` is left as it was and false is returned, so callers must stop before using
  // the value.
  auto v = protocol::Decode(dv, type);
  if (!v) {
    d.AddError("Unable to Decode Request Value",
               std::string("The ") + field + " that Terraform sent does not fit the schema: " + v.error().message);
    return false;
  }
  out = std::move(v).value();
  return true;
}

// Encodes a value for the response; errors become a diagnostic.
void EncodeInto(const Value& v, const values::Type& type, pb::DynamicValue* out, diag::Diagnostics& d) {
  // On failure the response field is not touched, and the error goes out in its place.
  auto dv = protocol::Encode(v, type);
  if (!dv) {
    d.AddError("Unable to Encode Response Value", "The provider produced a value that does not fit the schema: " +
                                                      dv.error().message);
    return;
  }
  *out = std::move(dv).value();
}

// What Terraform stores must be wholly known: values the component left
// unknown become null.
Value Settled(const Value& v) { return v.UnknownsAsNull(); }

// Uses two locks for two purposes: provider_mu_ keeps calls into the provider object itself from
// overlapping, and data_mu_ guards the data it hands to components. Component methods run under
// neither, so calls on different components can proceed at the same time.
class Server final : public server::ProviderServer {
 public:
  explicit Server(std::unique_ptr<provider::Provider> provider) : provider_(std::move(provider)) {}

  pb::GetProviderMetadata::Response GetMetadata(const Context& ctx, const pb::GetProviderMetadata::Request&) override {
    const Catalog& c = GetCatalog(ctx);
    pb::GetProviderMetadata::Response resp;
    *resp.mutable_server_capabilities() = Capabilities();
    for (const auto& [name, e] : c.resources) resp.add_resources()->set_type_name(name);
    for (const auto& [name, e] : c.data_sources) resp.add_data_sources()->set_type_name(name);
    for (const auto& [name, e] : c.ephemeral_resources) resp.add_ephemeral_resources()->set_type_name(name);
    protocol::AppendDiagnostics(c.diagnostics, resp.mutable_diagnostics());
    return resp;
  }

  pb::GetProviderSchema::Response GetProviderSchema(const Context& ctx, const pb::GetProviderSchema::Request&) override {
    EnsureCatalog(ctx);
    // Returns a copy of the message that BuildCatalog prepared, so repeated requests do not
    // translate the schemas again.
    return schema_response_;
  }

  pb::ValidateProviderConfig::Response ValidateProviderConfig(const Context& ctx,
                                                              const pb::ValidateProviderConfig::Request& req) override {
    const Catalog& c = GetCatalog(ctx);
    pb::ValidateProviderConfig::Response resp;
    diag::Diagnostics d;
    Value config;
    // Validation runs only on a configuration that could be decoded; otherwise the decoding error
    // is the whole answer. The provider object is not asked, since the engine works from the
    // schema.
    if (DecodeInto(req.config(), c.provider_type, "configuration", config, d)) {
      d.Append(engine::ValidateConfig(ctx, c.provider_schema, config));
    }
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  pb::ValidateResourceConfig::Response ValidateResourceConfig(const Context& ctx,
                                                              const pb::ValidateResourceConfig::Request& req) override {
    return Validate<ResourceKind, pb::ValidateResourceConfig::Response>(ctx, req);
  }

  pb::ValidateDataResourceConfig::Response ValidateDataResourceConfig(
      const Context& ctx, const pb::ValidateDataResourceConfig::Request& req) override {
    return Validate<DataSourceKind, pb::ValidateDataResourceConfig::Response>(ctx, req);
  }

  pb::ValidateEphemeralResourceConfig::Response ValidateEphemeralResourceConfig(
      const Context& ctx, const pb::ValidateEphemeralResourceConfig::Request& req) override {
    return Validate<EphemeralKind, pb::ValidateEphemeralResourceConfig::Response>(ctx, req);
  }

  pb::UpgradeResourceState::Response UpgradeResourceState(const Context& ctx,
                                                          const pb::UpgradeResourceState::Request& req) override {
    pb::UpgradeResourceState::Response resp;
    diag::Diagnostics d;
    if (const auto* e = Find<ResourceKind>(ctx, req.type_name(), d)) {
      Upgrade(req, *e, resp, d);
    }
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  pb::ConfigureProvider::Response ConfigureProvider(const Context& ctx,
                                                    const pb::ConfigureProvider::Request& req) override {
    const Catalog& c = GetCatalog(ctx);
    pb::ConfigureProvider::Response resp;
    diag::Diagnostics d;
    Value config;
    if (DecodeInto(req.config(), c.provider_type, "provider configuration", config, d)) {
      // Held for the whole Configure call, which keeps it apart from another Configure and from
      // the reading of the catalog.
      std::lock_guard configure_lock(provider_mu_);
      const auto cr = Run(ctx, "Provider Configure", provider::ConfigureResponse{}, [&](auto& out) {
        provider_->Configure(ctx, {req.terraform_version(), tfsdk::Config(config)}, out);
      }, d);
      // Taken only after Configure has returned, so components that fetch their data do not wait
      // for a slow Configure. The three values are replaced under one exclusive lock.
      std::unique_lock lock(data_mu_);
      resource_data_ = cr.ResourceData;
      data_source_data_ = cr.DataSourceData;
      ephemeral_data_ = cr.EphemeralResourceData;
    }
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  pb::ReadResource::Response ReadResource(const Context& ctx, const pb::ReadResource::Request& req) override {
    pb::ReadResource::Response resp;
    // The private bytes go back unchanged. They are set before anything can fail, so an error
    // response carries them too.
    resp.set_private_(req.private_());
    diag::Diagnostics d;
    Call<ResourceKind>(ctx, req.type_name(), d, [&](const Context& c, resource::Resource& r, const auto& e) {
      Value current;
      // Leaves only the lambda; the code after Call still puts the decoding error into the
      // response.
      if (!DecodeInto(req.current_state(), e.type, "current state", current, d)) return;
      // The response starts out with the current state, so a Read that sets nothing reports the
      // object as unchanged.
      const auto rr = Run(c, "Resource Read", resource::ReadResponse{tfsdk::State(current), {}},
                          [&](auto& out) { r.Read(c, {tfsdk::State(current)}, out); }, d);
      // Runs even if Read reported errors, so the state it left goes back beside them. Settled is
      // applied last, so that what is encoded holds no unknown values.
      EncodeInto(Settled(engine::KeepSemanticEquals(*e.schema, rr.State.Raw, current)), e.type,
                 resp.mutable_new_state(), d);
    });
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  pb::PlanResourceChange::Response PlanResourceChange(const Context& ctx,
                                                      const pb::PlanResourceChange::Request& req) override {
    pb::PlanResourceChange::Response resp;
    resp.set_planned_private(req.prior_private());
    diag::Diagnostics d;
    // Find and not Call: planning works from the schema and the three values, so no resource is
    // made or configured for it.
    if (const auto* e = Find<ResourceKind>(ctx, req.type_name(), d)) {
      Value prior, proposed, config;
      // The chain stops at the first value that does not decode, so one bad field gives one error
      // and the engine gets either all three values or no call.
      if (DecodeInto(req.prior_state(), e->type, "prior state", prior, d) &&
          DecodeInto(req.proposed_new_state(), e->type, "proposed new state", proposed, d) &&
          DecodeInto(req.config(), e->type, "configuration", config, d)) {
        FrameworkTrace(ctx, "Planning the resource change");
        auto plan = engine::PlanResourceChange(ctx, *e->schema, prior, proposed, config);
        d.Append(plan.diagnostics);
        // Not passed through Settled, unlike the results of read and apply: a plan may hold
        // unknown values, which stand for what is known only after the apply.
        EncodeInto(plan.planned, e->type, resp.mutable_planned_state(), d);
        for (const auto& p : plan.requires_replace) *resp.add_requires_replace() = protocol::ToProto(p);
      }
    }
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  pb::ApplyResourceChange::Response ApplyResourceChange(const Context& ctx,
                                                        const pb::ApplyResourceChange::Request& req) override {
    pb::ApplyResourceChange::Response resp;
    // Set first for the same reason as in ReadResource: a failed apply must still return the
    // planned private bytes.
    resp.set_private_(req.planned_private());
    diag::Diagnostics d;
    Call<ResourceKind>(ctx, req.type_name(), d, [&](const Context& c, resource::Resource& r, const auto& e) {
      Value prior, planned, config;
      if (!DecodeInto(req.prior_state(), e.type, "prior state", prior, d) ||
          !DecodeInto(req.planned_state(), e.type, "planned state", planned, d) ||
          !DecodeInto(req.config(), e.type, "configuration", config, d)) {
        return;
      }
      // Apply runs first, and its result is then matched against the planned value. Nothing
      // returns early on errors, so if a create fails after setting state, that state is still
      // sent and Terraform can keep track of the object.
      const Value new_state = engine::KeepSemanticEquals(*e.schema, Apply(c, r, prior, planned, config, d), planned);
      EncodeInto(Settled(new_state), e.type, resp.mutable_new_state(), d);
    });
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  pb::ImportResourceState::Response ImportResourceState(const Context& ctx,
                                                        const pb::ImportResourceState::Request& req) override {
    pb::ImportResourceState::Response resp;
    diag::Diagnostics d;
    Call<ResourceKind>(ctx, req.type_name(), d, [&](const Context& c, resource::Resource& r, const auto& e) {
      // Import is an optional interface, found by a cast at run time. Call has already configured
      // the resource by now, so an error from Configure is reported before missing import support
      // is.
      auto* importer = dynamic_cast<resource::ResourceWithImportState*>(&r);
      if (importer == nullptr) {
        d.AddError("Resource Import Not Implemented",
                   "The resource type \"" + req.type_name() + "\" does not support import.");
        return;
      }
      // Starts from a null state of the resource's type, so that an import which sets nothing can
      // be recognised below.
      const auto ir = Run(c, "Resource ImportState", resource::ImportStateResponse{tfsdk::State(Value::Null(e.type)), {}},
                          [&](auto& out) { importer->ImportState(c, {req.id()}, out); }, d);
      // Checked before the null test, so that a failed import does not also get the error about
      // missing state.
      if (d.HasError()) return;
      if (ir.State.Raw.IsNull()) {
        d.AddError("Missing Resource Import State",
                   "The import of \"" + req.type_name() + "\" finished without an error but set no state.");
        return;
      }
      auto* imported = resp.add_imported_resources();
      imported->set_type_name(req.type_name());
      EncodeInto(Settled(ir.State.Raw), e.type, imported->mutable_state(), d);
    });
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  // Refuses without looking at the catalog, so the answer is the same for a type name the provider
  // does not have.
  pb::MoveResourceState::Response MoveResourceState(const Context&, const pb::MoveResourceState::Request& req) override {
    pb::MoveResourceState::Response resp;
    diag::Diagnostics d;
    d.AddError("Move Resource State Not Supported",
               "The resource type \"" + req.target_type_name() + "\" cannot take state moved from another type.");
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  pb::ReadDataSource::Response ReadDataSource(const Context& ctx, const pb::ReadDataSource::Request& req) override {
    pb::ReadDataSource::Response resp;
    diag::Diagnostics d;
    Call<DataSourceKind>(ctx, req.type_name(), d, [&](const Context& c, datasource::DataSource& ds, const auto& e) {
      Value config;
      if (!DecodeInto(req.config(), e.type, "configuration", config, d)) return;
      // The state starts as the configuration, so a Read that sets nothing returns the configured
      // values, with those still unknown turned into null.
      const auto rr = Run(c, "DataSource Read", datasource::ReadResponse{tfsdk::State(config), {}},
                          [&](auto& out) { ds.Read(c, {tfsdk::Config(config)}, out); }, d);
      EncodeInto(Settled(rr.State.Raw), e.type, resp.mutable_state(), d);
    });
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  pb::OpenEphemeralResource::Response OpenEphemeralResource(const Context& ctx,
                                                            const pb::OpenEphemeralResource::Request& req) override {
    pb::OpenEphemeralResource::Response resp;
    diag::Diagnostics d;
    Call<EphemeralKind>(ctx, req.type_name(), d, [&](const Context& c, ephemeral::EphemeralResource& er, const auto& e) {
      Value config;
      if (!DecodeInto(req.config(), e.type, "configuration", config, d)) return;
      // As for data sources, the result starts as a copy of the configuration and Open changes it
      // from there.
      const auto orr = Run(c, "EphemeralResource Open", ephemeral::OpenResponse{tfsdk::EphemeralResultData(config), {}},
                           [&](auto& out) { er.Open(c, {tfsdk::Config(config)}, out); }, d);
      EncodeInto(Settled(orr.Result.Raw), e.type, resp.mutable_result(), d);
    });
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  // An empty response has no diagnostics and so counts as success. OpenEphemeralResource sets no
  // renewal time and no private data, so there is nothing to act on here.
  pb::RenewEphemeralResource::Response RenewEphemeralResource(const Context&,
                                                              const pb::RenewEphemeralResource::Request&) override {
    return {};
  }

  pb::CloseEphemeralResource::Response CloseEphemeralResource(const Context&,
                                                              const pb::CloseEphemeralResource::Request&) override {
    return {};
  }

  pb::GetFunctions::Response GetFunctions(const Context& ctx, const pb::GetFunctions::Request&) override {
    pb::GetFunctions::Response resp;
    // Lists no functions, but passes on the catalog's diagnostics, so problems found while reading
    // the provider show up here too.
    protocol::AppendDiagnostics(GetCatalog(ctx).diagnostics, resp.mutable_diagnostics());
    return resp;
  }

  pb::CallFunction::Response CallFunction(const Context&, const pb::CallFunction::Request& req) override {
    pb::CallFunction::Response resp;
    // This response reports failure through its own error field and not through a list of
    // diagnostics.
    resp.mutable_error()->set_text("Function Not Found: the provider has no function named \"" + req.name() + "\".");
    return resp;
  }

  // Only acknowledges the request; calls that are already running are not cancelled from here.
  pb::StopProvider::Response StopProvider(const Context&, const pb::StopProvider::Request&) override { return {}; }

 private:
  void EnsureCatalog(const Context& ctx) {
    // Callers that arrive during the build wait for it. If the build throws, the flag stays unset
    // and the next call tries again. Once it has succeeded, the catalog and the schema response
    // can be read without a lock, because nothing writes to them any more.
    std::call_once(catalog_once_, [&] { BuildCatalog(ctx); });
  }
  const Catalog& GetCatalog(const Context& ctx) {
    EnsureCatalog(ctx);
    return catalog_;
  }

  // Built aside, so that a reading that fails leaves nothing for the next
  // attempt to add to.
  void BuildCatalog(const Context& ctx) {
    // ConfigureProvider reads the catalog before it takes this mutex. Doing that while holding it
    // would lock the mutex twice on one thread when the catalog is not built yet.
    std::lock_guard lock(provider_mu_);
    Catalog c = ReadCatalog(ctx, *provider_);
    pb::GetProviderSchema::Response sr;
    *sr.mutable_provider() = protocol::ToProto(c.provider_schema);
    SchemasToProto(c.resources, sr.mutable_resource_schemas());
    SchemasToProto(c.data_sources, sr.mutable_data_source_schemas());
    SchemasToProto(c.ephemeral_resources, sr.mutable_ephemeral_resource_schemas());
    *sr.mutable_server_capabilities() = Capabilities();
    protocol::AppendDiagnostics(c.diagnostics, sr.mutable_diagnostics());
    catalog_ = std::move(c);
    schema_response_ = std::move(sr);
  }

  template <class Kind>
  const typename Kind::EntryType* Find(const Context& ctx, const std::string& type_name, diag::Diagnostics& d) {
    // The pointer returned below leads into catalog_, which does not change once built, so it
    // stays valid as long as the server lives. Null means that the error has already been added to
    // `d`.
    const auto& entries = Kind::Of(GetCatalog(ctx));
    const auto it = entries.find(type_name);
    if (it != entries.end()) return &it->second;
    d.AddError(std::string(Kind::kLabel) + " Type Not Found",
               "The provider has no " + std::string(Kind::kLabel) + " type named \"" + type_name + "\".");
    return nullptr;
  }

  // The overloads are picked by the kind's type. Each returns a copy made under the shared lock,
  // so a component keeps its data even if a later ConfigureProvider replaces the stored value.
  std::any ProviderDataFor(const ResourceKind&) const {
    std::shared_lock lock(data_mu_);
    return resource_data_;
  }
  std::any ProviderDataFor(const DataSourceKind&) const {
    std::shared_lock lock(data_mu_);
    return data_source_data_;
  }
  std::any ProviderDataFor(const EphemeralKind&) const {
    std::shared_lock lock(data_mu_);
    return ephemeral_data_;
  }

  // Makes a fresh component of the type, hands it the provider data, and
  // runs `body` with it unless that failed.
  template <class Kind, class Body>
  void Call(const Context& ctx, const std::string& type_name, diag::Diagnostics& d, Body&& body) {
    const auto* e = Find<Kind>(ctx, type_name, d);
    if (e == nullptr) return;
    auto component = e->make();
    if (!component) {
      d.AddError(std::string("Invalid ") + Kind::kLabel, "The constructor of \"" + type_name + "\" returned nothing.");
      return;
    }
    // Configuring is optional: a component without this interface goes straight to the body.
    // Before ConfigureProvider has stored anything the data is an empty std::any, which Configure
    // must be able to take.
    if (auto* configurable = dynamic_cast<component::WithConfigure*>(component.get())) {
      Run(ctx, std::string(Kind::kLabel) + " Configure", component::ConfigureResponse{},
          [&](auto& out) { configurable->Configure(ctx, {ProviderDataFor(Kind{})}, out); }, d);
      // The callers pass in a fresh list, so an error here comes from this call's own configuring,
      // and the body is skipped.
      if (d.HasError()) return;
    }
    // The component is destroyed when Call returns, so the body must not keep a reference to it.
    // The entry belongs to the catalog and lives on.
    body(ctx, *component, *e);
  }

  template <class Kind, class Response, class Request>
  Response Validate(const Context& ctx, const Request& req) {
    Response resp;
    diag::Diagnostics d;
    // Shared by the three component kinds. No component is made, so validation needs no provider
    // data and works before the provider is configured.
    if (const auto* e = Find<Kind>(ctx, req.type_name(), d)) {
      Value config;
      if (DecodeInto(req.config(), e->type, "configuration", config, d)) {
        d.Append(engine::ValidateConfig(ctx, *e->schema, config));
      }
    }
    protocol::AppendDiagnostics(d, resp.mutable_diagnostics());
    return resp;
  }

  static void Upgrade(const pb::UpgradeResourceState::Request& req, const ResourceKind::EntryType& e,
                      pb::UpgradeResourceState::Response& resp, diag::Diagnostics& d) {
    // Only an exact match passes: with schema version 2, state of version 1 is refused, and so is
    // state of version 3.
    if (req.version() != e.schema->Version) {
      d.AddError("Unable to Upgrade Resource State",
                 "The state was written with schema version " + std::to_string(req.version()) +
                     ", which this provider cannot upgrade to version " + std::to_string(e.schema->Version) + ".");
      return;
    }
    // Remains the answer when the request has neither JSON nor flatmap state, so absent state
    // upgrades to null.
    Value state = Value::Null(e.type);
    if (!req.raw_state().json().empty()) {
      // With this option, saved state that still names an attribute the schema has since dropped
      // can be decoded and is not refused.
      auto decoded = values::DecodeJson(req.raw_state().json(), e.type, {.ignore_unknown_attributes = true});
      if (!decoded) {
        d.AddError("Unable to Read Previously Saved State for UpgradeResourceState",
                   "The stored state does not fit the schema: " + decoded.error().message);
        return;
      }
      state = std::move(decoded).value();
    } else if (!req.raw_state().flatmap().empty()) {
      d.AddError("Unable to Upgrade Resource State", "State in the flatmap form is not supported.");
      return;
    }
    EncodeInto(state, e.type, resp.mutable_upgraded_state(), d);
  }

  // Create, update or delete, by which of prior and planned state is null.
  static Value Apply(const Context& c, resource::Resource& r, const Value& prior, const Value& planned,
                     const Value& config, diag::Diagnostics& d) {
    // A null plan means the object is to go. This is tested before the null prior state, so the
    // code below can rely on a planned object.
    if (planned.IsNull()) {
      const auto resp = Run(c, "Resource Delete", resource::DeleteResponse{tfsdk::State(prior), {}},
                            [&](auto& out) { r.Delete(c, {tfsdk::State(prior)}, out); }, d);
      // After an error the response's state is returned, which starts as the prior state, so the
      // object is not forgotten. After a success the result is null, whatever state Delete left in
      // the response.
      return d.HasError() ? resp.State.Raw : Value::Null(prior.GetType());
    }
    if (prior.IsNull()) {
      // Starts from null, so a Create that sets no state can be told apart from one that does.
      const auto resp = Run(c, "Resource Create", resource::CreateResponse{tfsdk::State(Value::Null(planned.GetType())), {}},
                            [&](auto& out) { r.Create(c, {tfsdk::Config(config), tfsdk::Plan(planned)}, out); }, d);
      // Added only if nothing else failed. A failed Create may rightly leave null, as no object
      // came into being.
      if (!d.HasError() && resp.State.Raw.IsNull()) {
        d.AddError("Missing Resource State After Create",
                   "The resource's create call finished without an error but set no state.");
      }
      return resp.State.Raw;
    }
    // Starts from the prior state, so an Update that fails before setting anything reports the old
    // values and not the planned ones.
    const auto resp = Run(c, "Resource Update", resource::UpdateResponse{tfsdk::State(prior), {}},
                          [&](auto& out) { r.Update(c, {tfsdk::Config(config), tfsdk::Plan(planned), tfsdk::State(prior)}, out); },
                          d);
    if (!d.HasError() && resp.State.Raw.IsNull()) {
      d.AddError("Missing Resource State After Update",
                 "The resource's update call finished without an error but removed the state.");
    }
    return resp.State.Raw;
  }

  std::unique_ptr<provider::Provider> provider_;
  // Held by BuildCatalog and ConfigureProvider, the two places that call into provider_.
  std::mutex provider_mu_;
  std::once_flag catalog_once_;
  Catalog catalog_;
  pb::GetProviderSchema::Response schema_response_;
  // Shared for the component calls that copy a value out, exclusive for ConfigureProvider; mutable
  // because the readers are const methods.
  mutable std::shared_mutex data_mu_;
  std::any resource_data_;
  std::any data_source_data_;
  std::any ephemeral_data_;
};

}  // namespace

// Each call of the returned function runs `factory` again, so servers have separate providers,
// catalogs and configured data. The catalog is not read here but on the first call that needs it.
server::ProviderServerFactory NewProtocol6Server(ProviderFactory factory) {
  return [factory = std::move(factory)]() -> std::unique_ptr<server::ProviderServer> {
    return std::make_unique<Server>(factory());
  };
}

}  // namespace platform::framework
