// The gRPC side of tfplugin6.Provider: each call gets its own logging
// context and goes to the protocol server.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "platform/proto/tfplugin6.grpc.pb.h"
#include "platform/server/payload_dump.h"
#include "platform/server/protocol_server.h"

namespace platform::server {

// The synchronous gRPC service, whose handlers run on the library's threads, several at once. They
// share the members below: the generator is guarded by its mutex, the count is atomic, and the
// context and the dump are only read. The builder keeps a plain pointer to a registered service,
// so this object must outlive the grpc::Server it is registered with.
class ProviderService final : public tfplugin6::Provider::Service {
 public:
  // `root` carries the process's sink and tf_provider_addr.
  ProviderService(std::unique_ptr<ProtocolServer> server, log::Context root, PayloadDump dump);

  using ServerContext = grpc::ServerContext;
  // The handlers differ only in their message types, the RPC name and the component field; what
  // they have in common belongs in Call.
  grpc::Status GetMetadata(ServerContext*, const tfplugin6::GetProviderMetadata::Request*,
                           tfplugin6::GetProviderMetadata::Response*) override;
  grpc::Status GetProviderSchema(ServerContext*, const tfplugin6::GetProviderSchema::Request*,
                                 tfplugin6::GetProviderSchema::Response*) override;
  grpc::Status ValidateProviderConfig(ServerContext*, const tfplugin6::ValidateProviderConfig::Request*,
                                      tfplugin6::ValidateProviderConfig::Response*) override;
  grpc::Status ValidateResourceConfig(ServerContext*, const tfplugin6::ValidateResourceConfig::Request*,
                                      tfplugin6::ValidateResourceConfig::Response*) override;
  grpc::Status ValidateDataResourceConfig(ServerContext*, const tfplugin6::ValidateDataResourceConfig::Request*,
                                          tfplugin6::ValidateDataResourceConfig::Response*) override;
  grpc::Status UpgradeResourceState(ServerContext*, const tfplugin6::UpgradeResourceState::Request*,
                                    tfplugin6::UpgradeResourceState::Response*) override;
  grpc::Status ConfigureProvider(ServerContext*, const tfplugin6::ConfigureProvider::Request*,
                                 tfplugin6::ConfigureProvider::Response*) override;
  // If the provider throws, the answer carries the request's current state and private data beside
  // the error.
  grpc::Status ReadResource(ServerContext*, const tfplugin6::ReadResource::Request*,
                            tfplugin6::ReadResource::Response*) override;
  grpc::Status PlanResourceChange(ServerContext*, const tfplugin6::PlanResourceChange::Request*,
                                  tfplugin6::PlanResourceChange::Response*) override;
  grpc::Status ApplyResourceChange(ServerContext*, const tfplugin6::ApplyResourceChange::Request*,
                                   tfplugin6::ApplyResourceChange::Response*) override;
  grpc::Status ImportResourceState(ServerContext*, const tfplugin6::ImportResourceState::Request*,
                                   tfplugin6::ImportResourceState::Response*) override;
  // Logged without a component type: the request names a source type and a target type, and has no
  // single type_name.
  grpc::Status MoveResourceState(ServerContext*, const tfplugin6::MoveResourceState::Request*,
                                 tfplugin6::MoveResourceState::Response*) override;
  grpc::Status ReadDataSource(ServerContext*, const tfplugin6::ReadDataSource::Request*,
                              tfplugin6::ReadDataSource::Response*) override;
  grpc::Status ValidateEphemeralResourceConfig(ServerContext*,
                                               const tfplugin6::ValidateEphemeralResourceConfig::Request*,
                                               tfplugin6::ValidateEphemeralResourceConfig::Response*) override;
  grpc::Status OpenEphemeralResource(ServerContext*, const tfplugin6::OpenEphemeralResource::Request*,
                                     tfplugin6::OpenEphemeralResource::Response*) override;
  grpc::Status RenewEphemeralResource(ServerContext*, const tfplugin6::RenewEphemeralResource::Request*,
                                      tfplugin6::RenewEphemeralResource::Response*) override;
  grpc::Status CloseEphemeralResource(ServerContext*, const tfplugin6::CloseEphemeralResource::Request*,
                                      tfplugin6::CloseEphemeralResource::Response*) override;
  grpc::Status GetFunctions(ServerContext*, const tfplugin6::GetFunctions::Request*,
                            tfplugin6::GetFunctions::Response*) override;
  // Its response has an error text in place of diagnostics, so a failure is reported there.
  grpc::Status CallFunction(ServerContext*, const tfplugin6::CallFunction::Request*,
                            tfplugin6::CallFunction::Response*) override;
  // Forwarded to the protocol server like any other call; nothing in this class stops the gRPC
  // server.
  grpc::Status StopProvider(ServerContext*, const tfplugin6::StopProvider::Request*,
                            tfplugin6::StopProvider::Response*) override;

  // Whether a call is being served.
  [[nodiscard]] bool Serving() const { return calls_ > 0; }

 private:
  // The log field that names the request's component type, if it has one.
  enum class Component { None, Resource, DataSource, EphemeralResource };

  // Request and Response are deduced from the messages and from the method pointer alike, so a
  // handler that pairs a method with the wrong messages does not compile. The body is in the .cpp
  // file, so calls to it have to be made there.
  template <class Request, class Response>
  grpc::Status Call(std::string_view rpc, Component component, const Request& request, Response& response,
                    Response (ProtocolServer::*method)(const log::Context&, const Request&));
  // Takes random_mutex_ itself, so the caller must not hold it. Each call advances the generator
  // by two values, which is why it is not const.
  std::string NewRequestId();

  // One instance answers all calls and is destroyed with the service.
  std::unique_ptr<ProtocolServer> server_;
  // Never changed by a call: each derives its own context from it, so the fields of concurrent
  // requests do not mix.
  log::Context root_;
  PayloadDump dump_;
  // Guards random_ alone; the standard generators may not be advanced by two threads at once.
  std::mutex random_mutex_;
  std::mt19937_64 random_;
  // Raised on entry to Call and lowered when it returns, by an exception too. Serve reads it
  // through Serving() after the host's stop: at 0 it skips the server's shutdown, above 0 it shuts
  // the server down with a grace period.
  std::atomic<int> calls_{0};  // being served
};

}  // namespace platform::server
