// The contract between the plug-in server and whatever answers the plugin
// protocol, a protocol server: one method per RPC of tfplugin6.Provider,
// taking the decoded request message and a logging context that carries the
// request's fields (tf_rpc, tf_req_id, tf_provider_addr, and the component
// type's field of log_fields.h). Calls may arrive concurrently. An exception
// that leaves a method is logged and answered with an error ("Unexpected
// Provider Error"); reads and applies then answer the state that Terraform
// sent.
#pragma once

#include <functional>
#include <memory>

#include "platform/log/log.h"
#include "platform/proto/tfplugin6.pb.h"
#include "platform/server/log_fields.h"

namespace platform::server {

class ProtocolServer {
 public:
  virtual ~ProtocolServer() = default;

  virtual tfplugin6::GetProviderMetadata::Response GetMetadata(const log::Context&,
                                                               const tfplugin6::GetProviderMetadata::Request&) = 0;
  virtual tfplugin6::GetProviderSchema::Response GetProviderSchema(const log::Context&,
                                                                   const tfplugin6::GetProviderSchema::Request&) = 0;
  virtual tfplugin6::ValidateProviderConfig::Response ValidateProviderConfig(
      const log::Context&, const tfplugin6::ValidateProviderConfig::Request&) = 0;
  virtual tfplugin6::ValidateResourceConfig::Response ValidateResourceConfig(
      const log::Context&, const tfplugin6::ValidateResourceConfig::Request&) = 0;
  virtual tfplugin6::ValidateDataResourceConfig::Response ValidateDataResourceConfig(
      const log::Context&, const tfplugin6::ValidateDataResourceConfig::Request&) = 0;
  virtual tfplugin6::UpgradeResourceState::Response UpgradeResourceState(
      const log::Context&, const tfplugin6::UpgradeResourceState::Request&) = 0;
  virtual tfplugin6::ConfigureProvider::Response ConfigureProvider(const log::Context&,
                                                                   const tfplugin6::ConfigureProvider::Request&) = 0;
  virtual tfplugin6::ReadResource::Response ReadResource(const log::Context&,
                                                         const tfplugin6::ReadResource::Request&) = 0;
  virtual tfplugin6::PlanResourceChange::Response PlanResourceChange(const log::Context&,
                                                                     const tfplugin6::PlanResourceChange::Request&) = 0;
  virtual tfplugin6::ApplyResourceChange::Response ApplyResourceChange(
      const log::Context&, const tfplugin6::ApplyResourceChange::Request&) = 0;
  virtual tfplugin6::ImportResourceState::Response ImportResourceState(
      const log::Context&, const tfplugin6::ImportResourceState::Request&) = 0;
  virtual tfplugin6::MoveResourceState::Response MoveResourceState(const log::Context&,
                                                                   const tfplugin6::MoveResourceState::Request&) = 0;
  virtual tfplugin6::ReadDataSource::Response ReadDataSource(const log::Context&,
                                                             const tfplugin6::ReadDataSource::Request&) = 0;
  virtual tfplugin6::ValidateEphemeralResourceConfig::Response ValidateEphemeralResourceConfig(
      const log::Context&, const tfplugin6::ValidateEphemeralResourceConfig::Request&) = 0;
  virtual tfplugin6::OpenEphemeralResource::Response OpenEphemeralResource(
      const log::Context&, const tfplugin6::OpenEphemeralResource::Request&) = 0;
  virtual tfplugin6::RenewEphemeralResource::Response RenewEphemeralResource(
      const log::Context&, const tfplugin6::RenewEphemeralResource::Request&) = 0;
  virtual tfplugin6::CloseEphemeralResource::Response CloseEphemeralResource(
      const log::Context&, const tfplugin6::CloseEphemeralResource::Request&) = 0;
  virtual tfplugin6::GetFunctions::Response GetFunctions(const log::Context&,
                                                         const tfplugin6::GetFunctions::Request&) = 0;
  virtual tfplugin6::CallFunction::Response CallFunction(const log::Context&,
                                                         const tfplugin6::CallFunction::Request&) = 0;
  virtual tfplugin6::StopProvider::Response StopProvider(const log::Context&,
                                                         const tfplugin6::StopProvider::Request&) = 0;
};

// Makes the one protocol server of the process; called once by Serve
// (serve.h).
using ProtocolServerFactory = std::function<std::unique_ptr<ProtocolServer>()>;

}  // namespace platform::server
