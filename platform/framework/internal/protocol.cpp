/*
 * Turns tfplugin6 messages into the framework server's requests and its answers back into
 * messages, holding no state between calls. On the way in, a FromProto overload finds the
 * component type in the catalog where the message names one with payloads, decodes those payloads
 * against that entry's type, and returns nothing once a step fails, leaving the reason in the
 * caller's diagnostics. On the way out, a ToProto overload copies the server's diagnostics first
 * and then encodes values, so that encoding errors follow them. The helpers in the unnamed
 * namespace carry the shared rules for schemas, paths, diagnostics, values and private data.
 */
#include "platform/framework/internal/protocol.h"

#include "platform/values/json.h"
#include "platform/values/msgpack.h"

namespace platform::framework::internal::protocol {

namespace {

namespace pb = tfplugin6;
using values::Value;

// Works on both schema blocks and attributes, since the two messages have the same pair of
// setters. Markdown wins when both texts are given, and the plain text is then not sent. With
// neither, the description is empty and its kind is PLAIN.
template <class M>
void Describe(M* out, const std::string& plain, const std::string& markdown) {
  if (!markdown.empty()) {
    out->set_description(markdown);
    out->set_description_kind(pb::StringKind::MARKDOWN);
  } else {
    out->set_description(plain);
    out->set_description_kind(pb::StringKind::PLAIN);
  }
}

// Writes one attribute and, through recursion, whatever is nested in it. The flags are copied as
// the schema gives them; no combination of them is checked here.
void AttributeToProto(const schema::Attribute& a, pb::Schema::Attribute* out) {
  out->set_name(a.Name());
  out->set_required(a.IsRequired());
  out->set_optional(a.IsOptional());
  out->set_computed(a.IsComputed());
  out->set_sensitive(a.IsSensitive());
  Describe(out, a.Description(), a.MarkdownDescription());
  // An attribute carries either a type, as the JSON form of the type, or a nested object, not
  // both. The return keeps a plain attribute from reaching mutable_nested_type(), which would make
  // that field present just by being called.
  if (!a.IsNested()) {
    out->set_type(a.Type().ToJson());
    return;
  }
  auto* nested = out->mutable_nested_type();
  // Only SetNested maps to SET; a nested attribute of another kind goes out as SINGLE. A further
  // nesting kind in the schema therefore needs its own case here.
  nested->set_nesting(a.Kind() == schema::AttributeKind::SetNested ? pb::Schema::Object::SET
                                                                   : pb::Schema::Object::SINGLE);
  for (const auto& n : a.NestedAttributes()) AttributeToProto(n, nested->add_attributes());
}

// Attributes go out in the order the schema holds them. The version is written twice, on the
// schema and on its root block, because both messages have the field; the two must stay equal.
pb::Schema SchemaToProto(const schema::Schema& s) {
  pb::Schema out;
  out.set_version(s.Version);
  auto* block = out.mutable_block();
  block->set_version(s.Version);
  Describe(block, s.Description, s.MarkdownDescription);
  for (const auto& a : s.Attributes) AttributeToProto(a, block->add_attributes());
  return out;
}

// The pointers are dereferenced without a check, so the map must not hold null. Schemas are copied
// into the message, which then no longer depends on the catalog they came from.
void SchemasToProto(const std::map<std::string, const schema::Schema*>& schemas,
                    google::protobuf::Map<std::string, pb::Schema>* out) {
  for (const auto& [name, s] : schemas) (*out)[name] = SchemaToProto(*s);
}

pb::ServerCapabilities CapabilitiesToProto(const fwserver::ServerCapabilities& c) {
  pb::ServerCapabilities out;
  out.set_plan_destroy(c.PlanDestroy);
  out.set_get_provider_schema_optional(c.GetProviderSchemaOptional);
  out.set_move_resource_state(c.MoveResourceState);
  return out;
}

// The protocol cannot address a set element: the path ends at the set.
pb::AttributePath PathToProto(const path::Path& p) {
  pb::AttributePath out;
  for (const auto& step : p.Steps()) {
    // This test has to come before add_steps(), or an empty step would be left at the end, and
    // outside the switch, where a break would leave only the switch and let later steps through.
    // For the steps attribute "rules", a set value, attribute "port", the result is just "rules":
    // an error on one element is shown on the whole set.
    if (step.kind == path::Path::Step::Kind::SetValue) break;
    auto* s = out.add_steps();
    switch (step.kind) {
      case path::Path::Step::Kind::Attribute: s->set_attribute_name(step.name); break;
      case path::Path::Step::Kind::MapKey: s->set_element_key_string(step.name); break;
      case path::Path::Step::Kind::ListIndex: s->set_element_key_int(step.index); break;
      case path::Path::Step::Kind::SetValue: break;
    }
  }
  return out;
}

using ProtoDiagnostics = google::protobuf::RepeatedPtrField<pb::Diagnostic>;

// Appends to what the message already holds, so it can be called more than once for one response,
// as Encode does after the server's diagnostics are in. A severity other than Error goes out as
// WARNING.
void AppendDiagnostics(const diag::Diagnostics& d, ProtoDiagnostics* out) {
  for (const auto& item : d) {
    auto* p = out->Add();
    p->set_severity(item.severity == diag::Severity::Error ? pb::Diagnostic::ERROR : pb::Diagnostic::WARNING);
    p->set_summary(item.summary);
    p->set_detail(item.detail);
    // Without a path, or with an empty one, the attribute field stays absent, and the diagnostic
    // concerns the call as a whole. Calling mutable_attribute() unconditionally would make it
    // present.
    if (item.path && !item.path->Empty()) *p->mutable_attribute() = PathToProto(*item.path);
  }
}

// The first form with bytes in it decides: with both present, the JSON is ignored. A payload field
// missing from the message reads as a default DynamicValue with both forms empty, so it ends as a
// null of the given type and not as an error.
values::Result<Value> DecodeValue(const pb::DynamicValue& dv, const values::Type& type) {
  if (!dv.msgpack().empty()) return values::DecodeMsgpack(dv.msgpack(), type);
  if (!dv.json().empty()) return values::DecodeJson(dv.json(), type);
  return Value::Null(type);
}

// A payload that Terraform sent, decoded against a type; an error becomes a
// diagnostic naming the field.
bool Decode(const pb::DynamicValue& dv, const values::Type& type, const char* field, Value& out, diag::Diagnostics& d) {
  // `out` is assigned only on success. The field name is put into the middle of the message, so it
  // should read as a noun phrase: "prior state" gives "The prior state that Terraform sent does
  // not fit the schema: ...".
  auto v = DecodeValue(dv, type);
  if (!v) {
    d.AddError("Unable to Decode Request Value",
               std::string("The ") + field + " that Terraform sent does not fit the schema: " + v.error().message);
    return false;
  }
  out = std::move(v).value();
  return true;
}

// The private data that Terraform holds for an object; bytes that do not
// hold one are an error.
bool DecodePrivate(const std::string& bytes, privatestate::ProviderData& out, diag::Diagnostics& d) {
  // Collected apart from `d`, so that the result depends on this decoding alone and not on an
  // error already in `d`. Warnings are passed on too, without stopping the request. `out` is
  // overwritten even on failure, so callers must drop it when this returns false.
  diag::Diagnostics decoded;
  out = privatestate::ProviderData::Decode(bytes, decoded);
  d.Append(decoded);
  return !decoded.HasError();
}

// The bytes of a response's private data; the request's when the call did
// not run.
std::string PrivateBytes(const std::optional<privatestate::ProviderData>& notes, const std::string& brought) {
  // Present but empty differs from absent: private data that the server returned is encoded even
  // when it holds nothing, while only a missing one falls back to the bytes of the request. Those
  // bytes go back unchanged, without being decoded and encoded again.
  return notes ? notes->Encode() : brought;
}

// A value for the response into `out`, which the caller has made present;
// an error goes after the diagnostics and leaves `out` empty.
void Encode(const fwserver::SchemaValue& v, pb::DynamicValue* out, ProtoDiagnostics* diagnostics) {
  auto bytes = values::EncodeMsgpack(v.Value, v.Type);
  if (!bytes) {
    diag::Diagnostics d;
    d.AddError("Unable to Encode Response Value",
               "The provider produced a value that does not fit the schema: " + bytes.error().message);
    AppendDiagnostics(d, diagnostics);
    return;
  }
  out->set_msgpack(std::move(bytes).value());
}

// A request that names a component of the section and holds its
// configuration: a validation, a data source's read, an ephemeral resource's
// opening.
template <class Section, class Out, class Message>
std::optional<Out> ConfigFromProto(const Message& req, const Catalog& c, diag::Diagnostics& d) {
  // Find reports an unknown type into `d` and gives null. The null test must stay first in the
  // condition below, since Decode's arguments read e->type. Out needs the members TypeName, for
  // the initializer, and Config.
  const auto* e = Find<Section>(c, req.type_name(), d);
  Out out{.TypeName = req.type_name()};
  if (e == nullptr || !Decode(req.config(), e->type, "configuration", out.Config, d)) return std::nullopt;
  return out;
}

// The answer of a call that gives back nothing but diagnostics.
template <class Message>
Message DiagnosticsToProto(const fwserver::DiagnosticsResponse& resp) {
  Message out;
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  return out;
}

}  // namespace

// The overloads without a catalog return the request itself and not an optional: they only copy
// fields, so there is nothing that could fail to decode.
fwserver::GetMetadataRequest FromProto(const pb::GetProviderMetadata::Request&) { return {}; }

fwserver::GetProviderSchemaRequest FromProto(const pb::GetProviderSchema::Request&) { return {}; }

// The state is passed on undecoded, with its version beside it, because an older schema may have
// written it and the current type need not fit. No catalog lookup happens here either, so an
// unknown type name is not noticed at this point.
fwserver::UpgradeResourceStateRequest FromProto(const pb::UpgradeResourceState::Request& req) {
  const auto& raw = req.raw_state();
  // The flatmap is copied entry by entry from protobuf's unordered map into an ordered one, so the
  // request does not refer to the message afterwards.
  return {.TypeName = req.type_name(),
          .Version = req.version(),
          .RawState = {.JSON = raw.json(), .Flatmap = {raw.flatmap().begin(), raw.flatmap().end()}}};
}

fwserver::ImportResourceStateRequest FromProto(const pb::ImportResourceState::Request& req) {
  return {.TypeName = req.type_name(), .ID = req.id()};
}

fwserver::MoveResourceStateRequest FromProto(const pb::MoveResourceState::Request& req) {
  return {.TargetTypeName = req.target_type_name()};
}

fwserver::GetFunctionsRequest FromProto(const pb::GetFunctions::Request&) { return {}; }

fwserver::CallFunctionRequest FromProto(const pb::CallFunction::Request& req) { return {.Name = req.name()}; }

// The provider is not looked up by name: the catalog holds a single provider type, so a failed
// decode is the only way to get nothing.
std::optional<fwserver::ValidateProviderConfigRequest> FromProto(const pb::ValidateProviderConfig::Request& req,
                                                                 const Catalog& c, diag::Diagnostics& d) {
  fwserver::ValidateProviderConfigRequest out;
  if (!Decode(req.config(), c.provider_type, "configuration", out.Config, d)) return std::nullopt;
  return out;
}

// The three component validations give the same request type; the section named in the template
// argument decides which part of the catalog the type name is looked up in. A data source's name
// is thus not found among resources unless it is declared there too.
std::optional<fwserver::ValidateConfigRequest> FromProto(const pb::ValidateResourceConfig::Request& req,
                                                         const Catalog& c, diag::Diagnostics& d) {
  return ConfigFromProto<ResourceSection, fwserver::ValidateConfigRequest>(req, c, d);
}

std::optional<fwserver::ValidateConfigRequest> FromProto(const pb::ValidateDataResourceConfig::Request& req,
                                                         const Catalog& c, diag::Diagnostics& d) {
  return ConfigFromProto<DataSourceSection, fwserver::ValidateConfigRequest>(req, c, d);
}

std::optional<fwserver::ValidateConfigRequest> FromProto(const pb::ValidateEphemeralResourceConfig::Request& req,
                                                         const Catalog& c, diag::Diagnostics& d) {
  return ConfigFromProto<EphemeralSection, fwserver::ValidateConfigRequest>(req, c, d);
}

std::optional<fwserver::ConfigureProviderRequest> FromProto(const pb::ConfigureProvider::Request& req, const Catalog& c,
                                                            diag::Diagnostics& d) {
  // The Terraform version is taken over as sent. The field name differs from the one in
  // validation, so a decode error tells which of the two calls it came from.
  fwserver::ConfigureProviderRequest out{.TerraformVersion = req.terraform_version()};
  if (!Decode(req.config(), c.provider_type, "provider configuration", out.Config, d)) return std::nullopt;
  return out;
}

std::optional<fwserver::ReadResourceRequest> FromProto(const pb::ReadResource::Request& req, const Catalog& c,
                                                       diag::Diagnostics& d) {
  // Declared before the test so that it can be filled in step by step; a failure at either step
  // discards the partly filled request. The accessor private_() has its underscore because
  // `private` is a C++ keyword.
  const auto* e = Find<ResourceSection>(c, req.type_name(), d);
  fwserver::ReadResourceRequest out{.TypeName = req.type_name()};
  if (e == nullptr || !Decode(req.current_state(), e->type, "current state", out.CurrentState, d)) return std::nullopt;
  if (!DecodePrivate(req.private_(), out.Private, d)) return std::nullopt;
  return out;
}

std::optional<fwserver::PlanResourceChangeRequest> FromProto(const pb::PlanResourceChange::Request& req,
                                                             const Catalog& c, diag::Diagnostics& d) {
  const auto* e = Find<ResourceSection>(c, req.type_name(), d);
  fwserver::PlanResourceChangeRequest out{.TypeName = req.type_name()};
  // The chain stops at its first failure, so one bad payload gives one decode error even if later
  // ones are bad too. The three values share the resource's type, and only the field names in the
  // errors tell them apart.
  if (e == nullptr || !Decode(req.prior_state(), e->type, "prior state", out.PriorState, d) ||
      !Decode(req.proposed_new_state(), e->type, "proposed new state", out.ProposedNewState, d) ||
      !Decode(req.config(), e->type, "configuration", out.Config, d) ||
      !DecodePrivate(req.prior_private(), out.PriorPrivate, d)) {
    return std::nullopt;
  }
  return out;
}

std::optional<fwserver::ApplyResourceChangeRequest> FromProto(const pb::ApplyResourceChange::Request& req,
                                                              const Catalog& c, diag::Diagnostics& d) {
  const auto* e = Find<ResourceSection>(c, req.type_name(), d);
  fwserver::ApplyResourceChangeRequest out{.TypeName = req.type_name()};
  // An absent prior or planned state decodes to null and does not fail, which matters because the
  // server tells create, update and delete apart by those nulls. The private data read here is the
  // planned one, which the plan's answer handed to Terraform.
  if (e == nullptr || !Decode(req.prior_state(), e->type, "prior state", out.PriorState, d) ||
      !Decode(req.planned_state(), e->type, "planned state", out.PlannedState, d) ||
      !Decode(req.config(), e->type, "configuration", out.Config, d) ||
      !DecodePrivate(req.planned_private(), out.PlannedPrivate, d)) {
    return std::nullopt;
  }
  return out;
}

std::optional<fwserver::ReadDataSourceRequest> FromProto(const pb::ReadDataSource::Request& req, const Catalog& c,
                                                         diag::Diagnostics& d) {
  return ConfigFromProto<DataSourceSection, fwserver::ReadDataSourceRequest>(req, c, d);
}

std::optional<fwserver::OpenEphemeralResourceRequest> FromProto(const pb::OpenEphemeralResource::Request& req,
                                                                const Catalog& c, diag::Diagnostics& d) {
  return ConfigFromProto<EphemeralSection, fwserver::OpenEphemeralResourceRequest>(req, c, d);
}

pb::GetProviderMetadata::Response ToProto(const fwserver::GetMetadataResponse& resp,
                                          const pb::GetProviderMetadata::Request&) {
  // The request parameter is unnamed because nothing of it goes into the answer; it is there to
  // select the overload. Each type name becomes a small message of its own, in the order the
  // server listed them.
  pb::GetProviderMetadata::Response out;
  *out.mutable_server_capabilities() = CapabilitiesToProto(resp.ServerCapabilities);
  for (const auto& name : resp.Resources) out.add_resources()->set_type_name(name);
  for (const auto& name : resp.DataSources) out.add_data_sources()->set_type_name(name);
  for (const auto& name : resp.EphemeralResources) out.add_ephemeral_resources()->set_type_name(name);
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  return out;
}

pb::GetProviderSchema::Response ToProto(const fwserver::GetProviderSchemaResponse& resp,
                                        const pb::GetProviderSchema::Request&) {
  pb::GetProviderSchema::Response out;
  // Without a provider schema the field stays absent. An empty schema would look to the reader
  // like a provider that takes no configuration.
  if (resp.Provider != nullptr) *out.mutable_provider() = SchemaToProto(*resp.Provider);
  SchemasToProto(resp.ResourceSchemas, out.mutable_resource_schemas());
  SchemasToProto(resp.DataSourceSchemas, out.mutable_data_source_schemas());
  SchemasToProto(resp.EphemeralResourceSchemas, out.mutable_ephemeral_resource_schemas());
  *out.mutable_server_capabilities() = CapabilitiesToProto(resp.ServerCapabilities);
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  return out;
}

// Several calls answer with the same DiagnosticsResponse, and C++ does not overload on the return
// type, so the request parameter is what picks this function among them. Removing it as unused
// would make these overloads collide.
pb::ValidateProviderConfig::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                             const pb::ValidateProviderConfig::Request&) {
  return DiagnosticsToProto<pb::ValidateProviderConfig::Response>(resp);
}

pb::ValidateResourceConfig::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                             const pb::ValidateResourceConfig::Request&) {
  return DiagnosticsToProto<pb::ValidateResourceConfig::Response>(resp);
}

pb::ValidateDataResourceConfig::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                                 const pb::ValidateDataResourceConfig::Request&) {
  return DiagnosticsToProto<pb::ValidateDataResourceConfig::Response>(resp);
}

pb::ValidateEphemeralResourceConfig::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                                      const pb::ValidateEphemeralResourceConfig::Request&) {
  return DiagnosticsToProto<pb::ValidateEphemeralResourceConfig::Response>(resp);
}

pb::UpgradeResourceState::Response ToProto(const fwserver::UpgradeResourceStateResponse& resp,
                                           const pb::UpgradeResourceState::Request&) {
  pb::UpgradeResourceState::Response out;
  // The order counts: the server's diagnostics first, then whatever Encode adds.
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  // mutable_upgraded_state() runs before Encode and makes the field present, so it is called only
  // when there is a state. If encoding fails, the field is present without bytes and the error is
  // in the diagnostics.
  if (resp.UpgradedState) Encode(*resp.UpgradedState, out.mutable_upgraded_state(), out.mutable_diagnostics());
  return out;
}

pb::ConfigureProvider::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                        const pb::ConfigureProvider::Request&) {
  return DiagnosticsToProto<pb::ConfigureProvider::Response>(resp);
}

pb::ReadResource::Response ToProto(const fwserver::ReadResourceResponse& resp, const pb::ReadResource::Request& req) {
  pb::ReadResource::Response out;
  // When the read did not run, Terraform gets back the private bytes it sent; leaving the field
  // empty would lose what it had stored for the object.
  out.set_private_(PrivateBytes(resp.Private, req.private_()));
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  if (resp.NewState) Encode(*resp.NewState, out.mutable_new_state(), out.mutable_diagnostics());
  return out;
}

pb::PlanResourceChange::Response ToProto(const fwserver::PlanResourceChangeResponse& resp,
                                         const pb::PlanResourceChange::Request& req) {
  pb::PlanResourceChange::Response out;
  // The fallback is the prior private data, as that is what the plan's request brought. The
  // message field is planned_private, which Terraform sends again with the apply.
  out.set_planned_private(PrivateBytes(resp.PlannedPrivate, req.prior_private()));
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  if (resp.PlannedState) Encode(*resp.PlannedState, out.mutable_planned_state(), out.mutable_diagnostics());
  // Paths are cut at the first set and not merged afterwards. Two paths into different elements of
  // the set "rules" both come out as "rules", so the list can name the same path twice.
  for (const auto& p : resp.RequiresReplace) *out.add_requires_replace() = PathToProto(p);
  return out;
}

pb::ApplyResourceChange::Response ToProto(const fwserver::ApplyResourceChangeResponse& resp,
                                          const pb::ApplyResourceChange::Request& req) {
  pb::ApplyResourceChange::Response out;
  // The fallback here is the planned private data, not the prior one, because an apply request
  // carries only the former.
  out.set_private_(PrivateBytes(resp.Private, req.planned_private()));
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  // NewState can be present together with errors, and both are then sent: an apply that failed
  // partway can still report the state it reached.
  if (resp.NewState) Encode(*resp.NewState, out.mutable_new_state(), out.mutable_diagnostics());
  return out;
}

pb::ImportResourceState::Response ToProto(const fwserver::ImportResourceStateResponse& resp,
                                          const pb::ImportResourceState::Request&) {
  pb::ImportResourceState::Response out;
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  for (const auto& r : resp.ImportedResources) {
    auto* imported = out.add_imported_resources();
    imported->set_type_name(r.TypeName);
    // There is no fallback to the request, unlike in read, plan and apply: an import request
    // brings only a type name and an ID, so the private data comes from the server alone.
    imported->set_private_(r.Private.Encode());
    // A state that does not fit adds an error but does not end the loop. Its entry stays in the
    // list with its type name, its private data and an empty state, and the remaining resources
    // are still encoded.
    Encode(r.State, imported->mutable_state(), out.mutable_diagnostics());
  }
  return out;
}

pb::MoveResourceState::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                        const pb::MoveResourceState::Request&) {
  return DiagnosticsToProto<pb::MoveResourceState::Response>(resp);
}

pb::ReadDataSource::Response ToProto(const fwserver::ReadDataSourceResponse& resp, const pb::ReadDataSource::Request&) {
  pb::ReadDataSource::Response out;
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  if (resp.State) Encode(*resp.State, out.mutable_state(), out.mutable_diagnostics());
  return out;
}

pb::OpenEphemeralResource::Response ToProto(const fwserver::OpenEphemeralResourceResponse& resp,
                                            const pb::OpenEphemeralResource::Request&) {
  pb::OpenEphemeralResource::Response out;
  AppendDiagnostics(resp.Diagnostics, out.mutable_diagnostics());
  // A missing result leaves the field absent, which differs from a result that is a null value:
  // that one is encoded and has bytes.
  if (resp.Result) Encode(*resp.Result, out.mutable_result(), out.mutable_diagnostics());
  return out;
}

pb::GetFunctions::Response ToProto(const fwserver::DiagnosticsResponse& resp, const pb::GetFunctions::Request&) {
  return DiagnosticsToProto<pb::GetFunctions::Response>(resp);
}

pb::CallFunction::Response ToProto(const fwserver::CallFunctionResponse& resp, const pb::CallFunction::Request&) {
  pb::CallFunction::Response out;
  // The error is a message of its own, made present by mutable_error(), so it is touched only when
  // the server set one. An error with an empty text still counts as an error for that reason.
  if (resp.Error) out.mutable_error()->set_text(*resp.Error);
  return out;
}

}  // namespace platform::framework::internal::protocol
