/*
 * Answers Terraform's requests to a provider with whole values: schemas, validation, planning, and
 * the calls that read, change, import or open its objects. Requests that need provider code for
 * one type go through State::Call, which looks the type up in the catalog, makes and configures a
 * component, and hands it to a body that starts from a prefilled response and runs one method
 * through Run. Validation, planning and state upgrade work from the schema alone and make no
 * component. All requests share a catalog read on first use and the data that ConfigureProvider
 * publishes; a component configured before that gets empty data.
 */
#include "platform/framework/internal/fwserver.h"

#include <any>
#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "platform/framework/internal/engine.h"
#include "platform/framework/semantic.h"
#include "platform/values/json.h"

namespace platform::framework::internal::fwserver {

namespace {

using values::Value;

void FrameworkTrace(const Context& ctx, std::string_view message) {
  ctx.Write(log::Logger::Framework, log::Level::Trace, message);
}

// Runs one provider-defined method on `resp`, between trace lines, and
// collects its diagnostics.
template <class Response, class Method>
Response Run(const Context& ctx, std::string_view what, Response resp, Method&& method, diag::Diagnostics& d) {
  // Asked once, so the two trace lines appear together or not at all, and their text is built only
  // when it will be written.
  const bool tracing = ctx.Enabled(log::Logger::Framework, log::Level::Trace);
  if (tracing) FrameworkTrace(ctx, "Calling provider defined " + std::string(what));
  // The method changes `resp` in place. Whatever it leaves alone keeps the value the caller put
  // in, so the starting response of each call decides what a method that does nothing, or fails
  // early, returns.
  method(resp);
  if (tracing) FrameworkTrace(ctx, "Called provider defined " + std::string(what));
  // Appended to the caller's list, so a later `d.HasError()` also sees errors from earlier steps
  // of the same request.
  d.Append(resp.Diagnostics);
  return resp;
}

// Step 4: what Terraform stores must be wholly known.
SchemaValue Settled(const Value& v, const values::Type& type) { return {v.UnknownsAsNull(), type}; }

// The type names of one section, in the catalog's order.
template <class Entries>
std::vector<std::string> Names(const Entries& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const auto& [name, e] : entries) names.push_back(name);
  return names;
}

// Maps type names to schemas that the catalog still owns. The pointers hold only as long as the
// catalog's entries do.
template <class Entries>
std::map<std::string, const schema::Schema*> Schemas(const Entries& entries) {
  std::map<std::string, const schema::Schema*> schemas;
  for (const auto& [name, e] : entries) schemas.emplace(name, e.schema.get());
  return schemas;
}

// The new state and private data of an apply.
struct Applied {
  // Null once the object is deleted. After a failed call it holds whatever the response held then,
  // so partly done work is not lost.
  Value state;
  privatestate::ProviderData priv;
};

// Create, update or delete, by which of prior and planned state is null.
Applied Apply(const Context& c, resource::Resource& r, const ApplyResourceChangeRequest& req, diag::Diagnostics& d) {
  const Value& prior = req.PriorState;
  const Value& planned = req.PlannedState;
  if (planned.IsNull()) {
    // The response starts as the prior state, so a Delete that fails without touching it leaves
    // the object recorded.
    const auto resp = Run(
        c, "Resource Delete", resource::DeleteResponse{tfsdk::State(prior), {}},
        [&](auto& out) { r.Delete(c, {tfsdk::State(prior), req.PlannedPrivate}, out); }, d);
    // Success gives a null state whatever the method left in the response. With an error the
    // response's state is kept, and Terraform goes on tracking the object.
    return {d.HasError() ? resp.State.Raw : Value::Null(prior.GetType()), req.PlannedPrivate};
  }
  if (prior.IsNull()) {
    // The state starts null, unlike in the other two branches: a Create that fails before setting
    // it records no object, while one that fails after setting it still returns what it made.
    const auto resp = Run(
        c, "Resource Create",
        resource::CreateResponse{tfsdk::State(Value::Null(planned.GetType())), {}, req.PlannedPrivate},
        [&](auto& out) { r.Create(c, {tfsdk::Config(req.Config), tfsdk::Plan(planned)}, out); }, d);
    // Checked only when there is no other error, since a failed Create may rightly have nothing to
    // record.
    if (!d.HasError() && resp.State.Raw.IsNull()) {
      d.AddError("Missing Resource State After Create",
                 "The resource's create call finished without an error but set no state.");
    }
    return {resp.State.Raw, resp.Private};
  }
  // Starts from the prior state, not the plan: an Update that fails before setting a state must
  // not claim the planned values. Private data does start from the planned one.
  const auto resp = Run(
      c, "Resource Update", resource::UpdateResponse{tfsdk::State(prior), {}, req.PlannedPrivate},
      [&](auto& out) {
        r.Update(c, {tfsdk::Config(req.Config), tfsdk::Plan(planned), tfsdk::State(prior), req.PlannedPrivate}, out);
      },
      d);
  if (!d.HasError() && resp.State.Raw.IsNull()) {
    d.AddError("Missing Resource State After Update",
               "The resource's update call finished without an error but removed the state.");
  }
  return {resp.State.Raw, resp.Private};
}

}  // namespace

// What all requests to one Server share. provider_mu covers calls into the provider object,
// data_mu the published data. ConfigureProvider takes provider_mu first and data_mu second, and
// any new code that needs both must keep that order. Neither lock is recursive, so GetCatalog must
// not be called with provider_mu held.
struct Server::State {
  explicit State(std::unique_ptr<provider::Provider> p) : provider(std::move(p)) {}

  // Read once. A reading that throws assigns nothing: the next call reads
  // afresh. (Not std::call_once: ThreadSanitizer's pthread_once never lets
  // go of a flag whose function threw.)
  const Catalog& GetCatalog(const Context& ctx) {
    // Double-checked locking. The acquire load pairs with the release store below, so a thread
    // that sees true also sees the finished catalog without taking the lock.
    if (!catalog_read.load(std::memory_order_acquire)) {
      std::lock_guard lock(provider_mu);
      // Another thread may have read the catalog while this one waited. The mutex already orders
      // the two, so a relaxed load is enough.
      if (!catalog_read.load(std::memory_order_relaxed)) {
        catalog = ReadCatalog(ctx, *provider);
        // Must come after the assignment: set earlier, it would let other threads use a
        // half-written catalog.
        catalog_read.store(true, std::memory_order_release);
      }
    }
    // Returned by reference with no lock held, which works because the catalog is not assigned
    // again once the flag is set.
    return catalog;
  }

  // The section argument is only a tag that picks the overload. The copy is made under the shared
  // lock, so a concurrent ConfigureProvider cannot replace the value halfway through.
  std::any ProviderDataFor(const ResourceSection&) const {
    std::shared_lock lock(data_mu);
    return resource_data;
  }
  std::any ProviderDataFor(const DataSourceSection&) const {
    std::shared_lock lock(data_mu);
    return data_source_data;
  }
  std::any ProviderDataFor(const EphemeralSection&) const {
    std::shared_lock lock(data_mu);
    return ephemeral_data;
  }

  // Steps 1 to 3 for a component of the section: `body` runs with the
  // configured component and its catalog entry unless a step failed.
  template <class Section, class Body>
  void Call(const Context& ctx, const std::string& type_name, diag::Diagnostics& d, Body&& body) {
    // On a null entry `body` does not run, and the caller's response keeps its default values
    // beside the diagnostics.
    const auto* e = Find<Section>(GetCatalog(ctx), type_name, d);
    if (e == nullptr) return;
    // A new component for each call, gone when the call ends: it can carry nothing over to the
    // next request, and `body` must not keep a reference to it.
    auto component = e->make();
    if (!component) {
      d.AddError(std::string("Invalid ") + Section::kLabel,
                 "The constructor of \"" + type_name + "\" returned nothing.");
      return;
    }
    // Configure is optional. A component that does not implement WithConfigure goes straight to
    // `body`.
    if (auto* configurable = dynamic_cast<component::WithConfigure*>(component.get())) {
      Run(
          ctx, std::string(Section::kLabel) + " Configure", component::ConfigureResponse{},
          [&](auto& out) { configurable->Configure(ctx, {ProviderDataFor(Section{})}, out); }, d);
      // Warnings let the call go on; only an error stops it before the component is used.
      if (d.HasError()) return;
    }
    body(ctx, *component, *e);
  }

  // Needs only the schema, so it makes no component and works before the provider is configured.
  template <class Section>
  DiagnosticsResponse Validate(const Context& ctx, const ValidateConfigRequest& req) {
    DiagnosticsResponse resp;
    if (const auto* e = Find<Section>(GetCatalog(ctx), req.TypeName, resp.Diagnostics)) {
      resp.Diagnostics.Append(engine::ValidateConfig(ctx, *e->schema, req.Config));
    }
    return resp;
  }

  std::unique_ptr<provider::Provider> provider;
  // The provider is asked one thing at a time: its declarations or its
  // Configure.
  std::mutex provider_mu;
  // Goes from false to true once and is never reset.
  std::atomic<bool> catalog_read = false;
  Catalog catalog;
  // What the provider's Configure published, for each section.
  mutable std::shared_mutex data_mu;
  // These three stay empty until ConfigureProvider runs, and are then replaced together under the
  // exclusive lock, so no reader finds one of them half assigned.
  std::any resource_data;
  std::any data_source_data;
  std::any ephemeral_data;
};

Server::Server(std::unique_ptr<provider::Provider> provider) : state_(std::make_unique<State>(std::move(provider))) {}

// Defined here because destroying State needs its full definition, which the header does not have.
Server::~Server() = default;

const Catalog& Server::GetCatalog(const Context& ctx) { return state_->GetCatalog(ctx); }

// The catalog's diagnostics are copied into every reply, so a problem found in the provider's
// declarations shows up each time and not just on the first read.
GetMetadataResponse Server::GetMetadata(const Context& ctx, const GetMetadataRequest&) {
  const Catalog& c = GetCatalog(ctx);
  return {.Resources = Names(c.resources),
          .DataSources = Names(c.data_sources),
          .EphemeralResources = Names(c.ephemeral_resources),
          .Diagnostics = c.diagnostics};
}

// The reply points into the catalog instead of copying schemas, so it must not outlive the Server.
GetProviderSchemaResponse Server::GetProviderSchema(const Context& ctx, const GetProviderSchemaRequest&) {
  const Catalog& c = GetCatalog(ctx);
  return {.Provider = &c.provider_schema,
          .ResourceSchemas = Schemas(c.resources),
          .DataSourceSchemas = Schemas(c.data_sources),
          .EphemeralResourceSchemas = Schemas(c.ephemeral_resources),
          .Diagnostics = c.diagnostics};
}

DiagnosticsResponse Server::ValidateProviderConfig(const Context& ctx, const ValidateProviderConfigRequest& req) {
  return {engine::ValidateConfig(ctx, GetCatalog(ctx).provider_schema, req.Config)};
}

DiagnosticsResponse Server::ValidateResourceConfig(const Context& ctx, const ValidateConfigRequest& req) {
  return state_->Validate<ResourceSection>(ctx, req);
}

DiagnosticsResponse Server::ValidateDataSourceConfig(const Context& ctx, const ValidateConfigRequest& req) {
  return state_->Validate<DataSourceSection>(ctx, req);
}

DiagnosticsResponse Server::ValidateEphemeralResourceConfig(const Context& ctx, const ValidateConfigRequest& req) {
  return state_->Validate<EphemeralSection>(ctx, req);
}

// Brings stored state into the current schema's type. No steps between versions exist: the stored
// version must equal the schema's, so state of version 0 against a schema of version 1 is an
// error.
UpgradeResourceStateResponse Server::UpgradeResourceState(const Context& ctx, const UpgradeResourceStateRequest& req) {
  UpgradeResourceStateResponse resp;
  auto& d = resp.Diagnostics;
  const auto* e = Find<ResourceSection>(GetCatalog(ctx), req.TypeName, d);
  if (e == nullptr) return resp;
  if (req.Version != e->schema->Version) {
    d.AddError("Unable to Upgrade Resource State",
               "The state was written with schema version " + std::to_string(req.Version) +
                   ", which this provider cannot upgrade to version " + std::to_string(e->schema->Version) + ".");
    return resp;
  }
  // Stays the answer when the request carries neither JSON nor flatmap data.
  Value state = Value::Null(e->type);
  if (!req.RawState.JSON.empty()) {
    // Stored attributes that the schema does not know are tolerated; a value that does not fit its
    // attribute's type is still an error.
    auto decoded = values::DecodeJson(req.RawState.JSON, e->type, {.ignore_unknown_attributes = true});
    if (!decoded) {
      d.AddError("Unable to Read Previously Saved State for UpgradeResourceState",
                 "The stored state does not fit the schema: " + decoded.error().message);
      return resp;
    }
    state = std::move(decoded).value();
  } else if (!req.RawState.Flatmap.empty()) {
    d.AddError("Unable to Upgrade Resource State", "State in the flatmap form is not supported.");
    return resp;
  }
  resp.UpgradedState = SchemaValue{std::move(state), e->type};
  return resp;
}

DiagnosticsResponse Server::ConfigureProvider(const Context& ctx, const ConfigureProviderRequest& req) {
  DiagnosticsResponse resp;
  // Held for the whole Configure call, so a first catalog read on another thread waits until it
  // ends.
  std::lock_guard configure_lock(state_->provider_mu);
  const auto cr = Run(
      ctx, "Provider Configure", provider::ConfigureResponse{},
      [&](auto& out) { state_->provider->Configure(ctx, {req.TerraformVersion, tfsdk::Config(req.Config)}, out); },
      resp.Diagnostics);
  // Taken only now, so component calls can still fetch the earlier data while the provider's
  // Configure runs.
  std::unique_lock lock(state_->data_mu);
  state_->resource_data = cr.ResourceData;
  state_->data_source_data = cr.DataSourceData;
  state_->ephemeral_data = cr.EphemeralResourceData;
  return resp;
}

ReadResourceResponse Server::ReadResource(const Context& ctx, const ReadResourceRequest& req) {
  ReadResourceResponse resp;
  auto& d = resp.Diagnostics;
  state_->Call<ResourceSection>(ctx, req.TypeName, d, [&](const Context& c, resource::Resource& r, const auto& e) {
    const tfsdk::State current(req.CurrentState);
    // Starts from the current state and private data, so a Read that changes nothing reports no
    // drift. A Read that clears the state returns null, which tells Terraform that the object is
    // gone.
    const auto rr = Run(
        c, "Resource Read", resource::ReadResponse{current, {}, req.Private},
        [&](auto& out) { r.Read(c, {current, req.Private}, out); }, d);
    // Compared with the current state first, so a value that only differs in form keeps its old
    // form and shows no change; then any unknown left becomes null.
    resp.NewState = Settled(semantic::KeepEquals(*e.schema, rr.State.Raw, req.CurrentState), e.type);
    resp.Private = rr.Private;
  });
  return resp;
}

// Does not go through Call: plan modifiers come from the schema, so no component is made or
// configured.
PlanResourceChangeResponse Server::PlanResourceChange(const Context& ctx, const PlanResourceChangeRequest& req) {
  PlanResourceChangeResponse resp;
  if (const auto* e = Find<ResourceSection>(GetCatalog(ctx), req.TypeName, resp.Diagnostics)) {
    FrameworkTrace(ctx, "Planning the resource change");
    // Private data passes through planning unchanged. Plan modifiers can read it, but the plan
    // returns none of its own.
    resp.PlannedPrivate = req.PriorPrivate;
    auto plan = engine::PlanResourceChange(ctx, *e->schema, req.PriorState, req.ProposedNewState, req.Config,
                                           req.PriorPrivate);
    resp.Diagnostics.Append(plan.diagnostics);
    // Not passed through Settled: a plan has to keep its unknowns, which stand for values known
    // only after apply. If the engine stops on an error, this is the proposed state.
    resp.PlannedState = SchemaValue{std::move(plan.planned), e->type};
    resp.RequiresReplace = std::move(plan.requires_replace);
  }
  return resp;
}

ApplyResourceChangeResponse Server::ApplyResourceChange(const Context& ctx, const ApplyResourceChangeRequest& req) {
  ApplyResourceChangeResponse resp;
  auto& d = resp.Diagnostics;
  state_->Call<ResourceSection>(ctx, req.TypeName, d, [&](const Context& c, resource::Resource& r, const auto& e) {
    Applied applied = Apply(c, r, req, d);
    // Runs after a failed apply too, so that partial state reaches Terraform. The comparison is
    // with the plan, not the prior state, because Terraform expects the result to match what it
    // planned.
    resp.NewState = Settled(semantic::KeepEquals(*e.schema, applied.state, req.PlannedState), e.type);
    resp.Private = std::move(applied.priv);
  });
  return resp;
}

ImportResourceStateResponse Server::ImportResourceState(const Context& ctx, const ImportResourceStateRequest& req) {
  ImportResourceStateResponse resp;
  auto& d = resp.Diagnostics;
  state_->Call<ResourceSection>(ctx, req.TypeName, d, [&](const Context& c, resource::Resource& r, const auto& e) {
    // Import is an optional interface. The test comes after Call has made and configured the
    // component, so a Configure error is reported before this one.
    auto* importer = dynamic_cast<resource::ResourceWithImportState*>(&r);
    if (importer == nullptr) {
      d.AddError("Resource Import Not Implemented",
                 "The resource type \"" + req.TypeName + "\" does not support import.");
      return;
    }
    // Starts from a null state, which is how the check below can tell that the importer set
    // nothing.
    const auto ir = Run(
        c, "Resource ImportState", resource::ImportStateResponse{tfsdk::State(Value::Null(e.type)), {}},
        [&](auto& out) { importer->ImportState(c, {req.ID}, out); }, d);
    if (d.HasError()) return;
    if (ir.State.Raw.IsNull()) {
      d.AddError("Missing Resource Import State",
                 "The import of \"" + req.TypeName + "\" finished without an error but set no state.");
      return;
    }
    // One import gives exactly one object, of the requested type. There is no earlier state here
    // whose form could be kept.
    resp.ImportedResources.push_back({req.TypeName, Settled(ir.State.Raw, e.type), ir.Private});
  });
  return resp;
}

// Refuses every move, without looking at the catalog.
DiagnosticsResponse Server::MoveResourceState(const Context&, const MoveResourceStateRequest& req) {
  DiagnosticsResponse resp;
  resp.Diagnostics.AddError("Move Resource State Not Supported", "The resource type \"" + req.TargetTypeName +
                                                                     "\" cannot take state moved from another type.");
  return resp;
}

ReadDataSourceResponse Server::ReadDataSource(const Context& ctx, const ReadDataSourceRequest& req) {
  ReadDataSourceResponse resp;
  auto& d = resp.Diagnostics;
  state_->Call<DataSourceSection>(ctx, req.TypeName, d,
                                  [&](const Context& c, datasource::DataSource& ds, const auto& e) {
                                    // The state starts as the configuration, so a Read that fills
                                    // in only the computed attributes still returns the configured
                                    // ones.
                                    const auto rr = Run(
                                        c, "DataSource Read", datasource::ReadResponse{tfsdk::State(req.Config), {}},
                                        [&](auto& out) { ds.Read(c, {tfsdk::Config(req.Config)}, out); }, d);
                                    resp.State = Settled(rr.State.Raw, e.type);
                                  });
  return resp;
}

OpenEphemeralResourceResponse Server::OpenEphemeralResource(const Context& ctx,
                                                            const OpenEphemeralResourceRequest& req) {
  OpenEphemeralResourceResponse resp;
  auto& d = resp.Diagnostics;
  state_->Call<EphemeralSection>(ctx, req.TypeName, d,
                                 [&](const Context& c, ephemeral::EphemeralResource& er, const auto& e) {
                                   const auto orr = Run(
                                       c, "EphemeralResource Open",
                                       ephemeral::OpenResponse{tfsdk::EphemeralResultData(req.Config), {}},
                                       [&](auto& out) { er.Open(c, {tfsdk::Config(req.Config)}, out); }, d);
                                   // Unknowns become null here as well, although Terraform does
                                   // not store this result.
                                   resp.Result = Settled(orr.Result.Raw, e.type);
                                 });
  return resp;
}

// Lists no functions; the reply carries only the catalog's diagnostics.
DiagnosticsResponse Server::GetFunctions(const Context& ctx, const GetFunctionsRequest&) {
  return {GetCatalog(ctx).diagnostics};
}

// Agrees with GetFunctions, which offers none: every name gets this error.
CallFunctionResponse Server::CallFunction(const Context&, const CallFunctionRequest& req) {
  return {"Function Not Found: the provider has no function named \"" + req.Name + "\"."};
}

}  // namespace platform::framework::internal::fwserver
