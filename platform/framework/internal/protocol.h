// The translation between tfplugin6 messages and the framework server's
// requests and responses (fwserver.h), one pair of functions per call:
//  - FromProto: the request message to the server's request. Payloads are
//    decoded against the schema of the type the message names (the
//    provider's for the provider's calls): MessagePack, else JSON, and an
//    absent one is null; so are an object's private data, a JSON object
//    (privatestate.h). A type not in the catalog, a payload that does not
//    fit or private data that is not an object gives nothing, with an error.
//  - ToProto: the server's response to the response message. Values are
//    encoded as MessagePack of their schema's type (one that does not fit is
//    an error, and the value is left out), private data as the response
//    holds it (as the request brought it when the call did not run); a path
//    ends before its first step into a set, which the protocol cannot
//    address.
#pragma once

#include <optional>

#include "platform/framework/internal/fwserver.h"
#include "platform/proto/tfplugin6.pb.h"

namespace platform::framework::internal::protocol {

// Requests without payloads.
fwserver::GetMetadataRequest FromProto(const tfplugin6::GetProviderMetadata::Request& req);
fwserver::GetProviderSchemaRequest FromProto(const tfplugin6::GetProviderSchema::Request& req);
fwserver::UpgradeResourceStateRequest FromProto(const tfplugin6::UpgradeResourceState::Request& req);
fwserver::ImportResourceStateRequest FromProto(const tfplugin6::ImportResourceState::Request& req);
fwserver::MoveResourceStateRequest FromProto(const tfplugin6::MoveResourceState::Request& req);
fwserver::GetFunctionsRequest FromProto(const tfplugin6::GetFunctions::Request& req);
fwserver::CallFunctionRequest FromProto(const tfplugin6::CallFunction::Request& req);

// Requests with payloads.
std::optional<fwserver::ValidateProviderConfigRequest> FromProto(const tfplugin6::ValidateProviderConfig::Request& req,
                                                                 const Catalog& c, diag::Diagnostics& d);
std::optional<fwserver::ValidateConfigRequest> FromProto(const tfplugin6::ValidateResourceConfig::Request& req,
                                                         const Catalog& c, diag::Diagnostics& d);
std::optional<fwserver::ValidateConfigRequest> FromProto(const tfplugin6::ValidateDataResourceConfig::Request& req,
                                                         const Catalog& c, diag::Diagnostics& d);
std::optional<fwserver::ValidateConfigRequest> FromProto(const tfplugin6::ValidateEphemeralResourceConfig::Request& req,
                                                         const Catalog& c, diag::Diagnostics& d);
std::optional<fwserver::ConfigureProviderRequest> FromProto(const tfplugin6::ConfigureProvider::Request& req,
                                                            const Catalog& c, diag::Diagnostics& d);
std::optional<fwserver::ReadResourceRequest> FromProto(const tfplugin6::ReadResource::Request& req, const Catalog& c,
                                                       diag::Diagnostics& d);
std::optional<fwserver::PlanResourceChangeRequest> FromProto(const tfplugin6::PlanResourceChange::Request& req,
                                                             const Catalog& c, diag::Diagnostics& d);
std::optional<fwserver::ApplyResourceChangeRequest> FromProto(const tfplugin6::ApplyResourceChange::Request& req,
                                                              const Catalog& c, diag::Diagnostics& d);
std::optional<fwserver::ReadDataSourceRequest> FromProto(const tfplugin6::ReadDataSource::Request& req,
                                                         const Catalog& c, diag::Diagnostics& d);
std::optional<fwserver::OpenEphemeralResourceRequest> FromProto(const tfplugin6::OpenEphemeralResource::Request& req,
                                                                const Catalog& c, diag::Diagnostics& d);

// Responses, beside the request they answer.
tfplugin6::GetProviderMetadata::Response ToProto(const fwserver::GetMetadataResponse& resp,
                                                 const tfplugin6::GetProviderMetadata::Request& req);
tfplugin6::GetProviderSchema::Response ToProto(const fwserver::GetProviderSchemaResponse& resp,
                                               const tfplugin6::GetProviderSchema::Request& req);
tfplugin6::ValidateProviderConfig::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                                    const tfplugin6::ValidateProviderConfig::Request& req);
tfplugin6::ValidateResourceConfig::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                                    const tfplugin6::ValidateResourceConfig::Request& req);
tfplugin6::ValidateDataResourceConfig::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                                        const tfplugin6::ValidateDataResourceConfig::Request& req);
tfplugin6::ValidateEphemeralResourceConfig::Response ToProto(
    const fwserver::DiagnosticsResponse& resp, const tfplugin6::ValidateEphemeralResourceConfig::Request& req);
tfplugin6::UpgradeResourceState::Response ToProto(const fwserver::UpgradeResourceStateResponse& resp,
                                                  const tfplugin6::UpgradeResourceState::Request& req);
tfplugin6::ConfigureProvider::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                               const tfplugin6::ConfigureProvider::Request& req);
tfplugin6::ReadResource::Response ToProto(const fwserver::ReadResourceResponse& resp,
                                          const tfplugin6::ReadResource::Request& req);
tfplugin6::PlanResourceChange::Response ToProto(const fwserver::PlanResourceChangeResponse& resp,
                                                const tfplugin6::PlanResourceChange::Request& req);
tfplugin6::ApplyResourceChange::Response ToProto(const fwserver::ApplyResourceChangeResponse& resp,
                                                 const tfplugin6::ApplyResourceChange::Request& req);
tfplugin6::ImportResourceState::Response ToProto(const fwserver::ImportResourceStateResponse& resp,
                                                 const tfplugin6::ImportResourceState::Request& req);
tfplugin6::MoveResourceState::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                               const tfplugin6::MoveResourceState::Request& req);
tfplugin6::ReadDataSource::Response ToProto(const fwserver::ReadDataSourceResponse& resp,
                                            const tfplugin6::ReadDataSource::Request& req);
tfplugin6::OpenEphemeralResource::Response ToProto(const fwserver::OpenEphemeralResourceResponse& resp,
                                                   const tfplugin6::OpenEphemeralResource::Request& req);
tfplugin6::GetFunctions::Response ToProto(const fwserver::DiagnosticsResponse& resp,
                                          const tfplugin6::GetFunctions::Request& req);
tfplugin6::CallFunction::Response ToProto(const fwserver::CallFunctionResponse& resp,
                                          const tfplugin6::CallFunction::Request& req);

}  // namespace platform::framework::internal::protocol
