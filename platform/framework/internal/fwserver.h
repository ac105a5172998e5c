// The framework server: each call of the plugin protocol on the framework's
// own requests and responses, with no protocol message in sight (the
// translation, protocol.h, decodes the messages into these and encodes the
// answers). A call about a component:
//  1. finds the component type in the catalog by the name the request
//     gives (an error when the provider has none);
//  2. makes a fresh component and, if it takes it, hands it the data that
//     the provider's Configure published for its section;
//  3. runs the component's method between trace lines, collecting its
//     diagnostics;
//  4. answers what Terraform stores wholly known: values the component left
//     unknown become null.
// A plan makes no component: the engine plans from the schema. Validation
// is the engine's too. Calls may arrive concurrently.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/catalog.h"

namespace platform::framework::internal::fwserver {

// What this server offers beyond every server's calls: none of these.
struct ServerCapabilities {
  bool PlanDestroy = false;
  bool GetProviderSchemaOptional = false;
  bool MoveResourceState = false;
};

// A value for Terraform with the type of its schema, which its encoding
// follows: a value that does not fit the schema is an error, not other bytes.
struct SchemaValue {
  values::Value Value{};
  values::Type Type{};
};

// The answer of a call that gives back nothing but diagnostics.
struct DiagnosticsResponse {
  diag::Diagnostics Diagnostics{};
};

struct GetMetadataRequest {};
struct GetMetadataResponse {
  fwserver::ServerCapabilities ServerCapabilities{};
  // Type names, in order.
  std::vector<std::string> Resources{};
  std::vector<std::string> DataSources{};
  std::vector<std::string> EphemeralResources{};
  diag::Diagnostics Diagnostics{};
};

struct GetProviderSchemaRequest {};
// The schemas are the catalog's: valid while the server lives.
struct GetProviderSchemaResponse {
  fwserver::ServerCapabilities ServerCapabilities{};
  const schema::Schema* Provider = nullptr;
  std::map<std::string, const schema::Schema*> ResourceSchemas{};
  std::map<std::string, const schema::Schema*> DataSourceSchemas{};
  std::map<std::string, const schema::Schema*> EphemeralResourceSchemas{};
  diag::Diagnostics Diagnostics{};
};

struct ValidateProviderConfigRequest {
  values::Value Config{};
};
// A resource's, data source's or ephemeral resource's configuration.
struct ValidateConfigRequest {
  std::string TypeName{};
  values::Value Config{};
};

// The state as Terraform stored it: JSON, or the flatmap form of old
// Terraform versions.
struct RawState {
  std::string JSON{};
  std::map<std::string, std::string> Flatmap{};
};
struct UpgradeResourceStateRequest {
  std::string TypeName{};
  std::int64_t Version = 0;  // of the schema that wrote the state
  fwserver::RawState RawState{};
};
struct UpgradeResourceStateResponse {
  std::optional<SchemaValue> UpgradedState{};
  diag::Diagnostics Diagnostics{};
};

struct ConfigureProviderRequest {
  std::string TerraformVersion{};
  values::Value Config{};
};

// The private data of a resource call (privatestate.h) comes back as its
// request brought it unless the component changed it; none when the call
// did not run, and Terraform keeps what it holds.
struct ReadResourceRequest {
  std::string TypeName{};
  values::Value CurrentState{};
  privatestate::ProviderData Private{};
};
struct ReadResourceResponse {
  std::optional<SchemaValue> NewState{};  // none when the read did not run
  diag::Diagnostics Diagnostics{};
  std::optional<privatestate::ProviderData> Private{};
};

struct PlanResourceChangeRequest {
  std::string TypeName{};
  values::Value PriorState{};
  values::Value ProposedNewState{};
  values::Value Config{};
  privatestate::ProviderData PriorPrivate{};
};
struct PlanResourceChangeResponse {
  std::optional<SchemaValue> PlannedState{};
  std::vector<path::Path> RequiresReplace{};
  diag::Diagnostics Diagnostics{};
  std::optional<privatestate::ProviderData> PlannedPrivate{};
};

// Create, update or delete, by which of prior and planned state is null.
struct ApplyResourceChangeRequest {
  std::string TypeName{};
  values::Value PriorState{};
  values::Value PlannedState{};
  values::Value Config{};
  privatestate::ProviderData PlannedPrivate{};
};
struct ApplyResourceChangeResponse {
  std::optional<SchemaValue> NewState{};  // none when no call ran
  diag::Diagnostics Diagnostics{};
  std::optional<privatestate::ProviderData> Private{};
};

struct ImportResourceStateRequest {
  std::string TypeName{};
  std::string ID{};
};
struct ImportedResource {
  std::string TypeName{};
  SchemaValue State{};
  privatestate::ProviderData Private{};
};
struct ImportResourceStateResponse {
  std::vector<ImportedResource> ImportedResources{};
  diag::Diagnostics Diagnostics{};
};

struct MoveResourceStateRequest {
  std::string TargetTypeName{};
};

struct ReadDataSourceRequest {
  std::string TypeName{};
  values::Value Config{};
};
struct ReadDataSourceResponse {
  std::optional<SchemaValue> State{};
  diag::Diagnostics Diagnostics{};
};

struct OpenEphemeralResourceRequest {
  std::string TypeName{};
  values::Value Config{};
};
struct OpenEphemeralResourceResponse {
  std::optional<SchemaValue> Result{};
  diag::Diagnostics Diagnostics{};
};

struct GetFunctionsRequest {};
struct CallFunctionRequest {
  std::string Name{};
};
struct CallFunctionResponse {
  std::optional<std::string> Error{};
};

// Serves one provider. Its catalog is read at the first call that needs
// it; a reading that fails (with an exception) leaves nothing behind, and
// the next call reads again.
class Server {
 public:
  explicit Server(std::unique_ptr<provider::Provider> provider);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The provider's declarations, which the translation decodes by.
  const Catalog& GetCatalog(const Context& ctx);

  GetMetadataResponse GetMetadata(const Context& ctx, const GetMetadataRequest& req);
  GetProviderSchemaResponse GetProviderSchema(const Context& ctx, const GetProviderSchemaRequest& req);
  DiagnosticsResponse ValidateProviderConfig(const Context& ctx, const ValidateProviderConfigRequest& req);
  DiagnosticsResponse ValidateResourceConfig(const Context& ctx, const ValidateConfigRequest& req);
  DiagnosticsResponse ValidateDataSourceConfig(const Context& ctx, const ValidateConfigRequest& req);
  DiagnosticsResponse ValidateEphemeralResourceConfig(const Context& ctx, const ValidateConfigRequest& req);
  UpgradeResourceStateResponse UpgradeResourceState(const Context& ctx, const UpgradeResourceStateRequest& req);
  DiagnosticsResponse ConfigureProvider(const Context& ctx, const ConfigureProviderRequest& req);
  ReadResourceResponse ReadResource(const Context& ctx, const ReadResourceRequest& req);
  PlanResourceChangeResponse PlanResourceChange(const Context& ctx, const PlanResourceChangeRequest& req);
  ApplyResourceChangeResponse ApplyResourceChange(const Context& ctx, const ApplyResourceChangeRequest& req);
  ImportResourceStateResponse ImportResourceState(const Context& ctx, const ImportResourceStateRequest& req);
  DiagnosticsResponse MoveResourceState(const Context& ctx, const MoveResourceStateRequest& req);
  ReadDataSourceResponse ReadDataSource(const Context& ctx, const ReadDataSourceRequest& req);
  OpenEphemeralResourceResponse OpenEphemeralResource(const Context& ctx, const OpenEphemeralResourceRequest& req);
  DiagnosticsResponse GetFunctions(const Context& ctx, const GetFunctionsRequest& req);
  CallFunctionResponse CallFunction(const Context& ctx, const CallFunctionRequest& req);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::framework::internal::fwserver
