/*
 * Answers protocol calls by passing each one to a framework server that owns the provider. Nearly
 * all overrides only name the matching framework method; the private Translate template does the
 * work of turning the message into a request, making the call and turning the response back.
 * Messages that need schemas to be decoded take a second route, which first gets the catalog. The
 * factory at the end wraps a provider factory, so each protocol server gets a provider and a
 * framework server of its own.
 */
#include "platform/framework/protocol_server_factory.h"

#include <utility>

#include "platform/framework/internal/fwserver.h"
#include "platform/framework/internal/protocol.h"

namespace platform::framework {

namespace {

namespace pb = tfplugin6;
namespace fwserver = internal::fwserver;
namespace protocol = internal::protocol;

// The protocol server of a framework provider: every call goes through the
// translation to the framework server and back.
class FrameworkProtocolServer final : public server::ProtocolServer {
 public:
  // Takes ownership of the provider and passes it straight on; this class keeps no pointer to it.
  explicit FrameworkProtocolServer(std::unique_ptr<provider::Provider> provider) : framework_(std::move(provider)) {}

  pb::GetProviderMetadata::Response GetMetadata(const Context& ctx,
                                                const pb::GetProviderMetadata::Request& req) override {
    // Translate deduces the framework's request and response types from the member pointer, so
    // naming the method is enough. The method must be non-const and take exactly a context and a
    // const request, or the deduction fails to compile.
    return Translate(ctx, req, &fwserver::Server::GetMetadata);
  }
  pb::GetProviderSchema::Response GetProviderSchema(const Context& ctx,
                                                    const pb::GetProviderSchema::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::GetProviderSchema);
  }
  pb::ValidateProviderConfig::Response ValidateProviderConfig(const Context& ctx,
                                                              const pb::ValidateProviderConfig::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::ValidateProviderConfig);
  }
  pb::ValidateResourceConfig::Response ValidateResourceConfig(const Context& ctx,
                                                              const pb::ValidateResourceConfig::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::ValidateResourceConfig);
  }
  pb::ValidateDataResourceConfig::Response ValidateDataResourceConfig(
      const Context& ctx, const pb::ValidateDataResourceConfig::Request& req) override {
    // The names differ here: the protocol's data resource is the framework's data source.
    return Translate(ctx, req, &fwserver::Server::ValidateDataSourceConfig);
  }
  pb::ValidateEphemeralResourceConfig::Response ValidateEphemeralResourceConfig(
      const Context& ctx, const pb::ValidateEphemeralResourceConfig::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::ValidateEphemeralResourceConfig);
  }
  pb::UpgradeResourceState::Response UpgradeResourceState(const Context& ctx,
                                                          const pb::UpgradeResourceState::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::UpgradeResourceState);
  }
  pb::ConfigureProvider::Response ConfigureProvider(const Context& ctx,
                                                    const pb::ConfigureProvider::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::ConfigureProvider);
  }
  pb::ReadResource::Response ReadResource(const Context& ctx, const pb::ReadResource::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::ReadResource);
  }
  pb::PlanResourceChange::Response PlanResourceChange(const Context& ctx,
                                                      const pb::PlanResourceChange::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::PlanResourceChange);
  }
  pb::ApplyResourceChange::Response ApplyResourceChange(const Context& ctx,
                                                        const pb::ApplyResourceChange::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::ApplyResourceChange);
  }
  pb::ImportResourceState::Response ImportResourceState(const Context& ctx,
                                                        const pb::ImportResourceState::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::ImportResourceState);
  }
  pb::MoveResourceState::Response MoveResourceState(const Context& ctx,
                                                    const pb::MoveResourceState::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::MoveResourceState);
  }
  pb::ReadDataSource::Response ReadDataSource(const Context& ctx, const pb::ReadDataSource::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::ReadDataSource);
  }
  pb::OpenEphemeralResource::Response OpenEphemeralResource(const Context& ctx,
                                                            const pb::OpenEphemeralResource::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::OpenEphemeralResource);
  }
  pb::GetFunctions::Response GetFunctions(const Context& ctx, const pb::GetFunctions::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::GetFunctions);
  }
  pb::CallFunction::Response CallFunction(const Context& ctx, const pb::CallFunction::Request& req) override {
    return Translate(ctx, req, &fwserver::Server::CallFunction);
  }

  // No ephemeral resource here renews or closes anything, and a stop has no
  // call of its own to end.
  pb::RenewEphemeralResource::Response RenewEphemeralResource(const Context&,
                                                              const pb::RenewEphemeralResource::Request&) override {
    return {};
  }
  pb::CloseEphemeralResource::Response CloseEphemeralResource(const Context&,
                                                              const pb::CloseEphemeralResource::Request&) override {
    return {};
  }
  pb::StopProvider::Response StopProvider(const Context&, const pb::StopProvider::Request&) override { return {}; }

 private:
  // The message to the framework server's request, the call, and its
  // response back to a message. A request with payloads needs the catalog's
  // schemas; if its decoding fails, that error is the answer.
  template <class Request, class FwRequest, class FwResponse>
  auto Translate(const Context& ctx, const Request& req,
                 FwResponse (fwserver::Server::*call)(const Context&, const FwRequest&))
      -> decltype(protocol::ToProto(std::declval<const FwResponse&>(), req)) {
    // Chosen at compile time for each message type: if FromProto accepts the message alone, the
    // short route is taken. Adding a one-argument overload for a message therefore moves it to
    // this route, where no catalog is read beforehand and decoding has no diagnostics to write to.
    if constexpr (requires { protocol::FromProto(req); }) {
      // ToProto gets the original message as well as the response, and its result type is the
      // return type of Translate. Pairing an override with the wrong framework method therefore
      // normally shows up as a compile error.
      return protocol::ToProto((framework_.*call)(ctx, protocol::FromProto(req)), req);
    } else {
      // Made before decoding so that decoding errors have a place to go. It requires each
      // framework response on this route to be default constructible and to have a Diagnostics
      // member.
      FwResponse resp;
      // A result that tests false means the message could not be decoded. The framework method is
      // then not called, and resp goes out holding only the diagnostics gathered here.
      if (auto fw = protocol::FromProto(req, framework_.GetCatalog(ctx), resp.Diagnostics)) {
        resp = (framework_.*call)(ctx, *fw);
      }
      return protocol::ToProto(resp, req);
    }
  }

  // The only state of this class, shared by all calls on one protocol server. No lock is taken
  // around it here, so any ordering between calls that overlap is up to the framework server.
  fwserver::Server framework_;
};

}  // namespace

// Nothing is built yet: the provider factory is moved into the returned function and runs once
// each time that function is called. Two servers from the same result therefore do not share a
// provider, unless the factory's own products share something.
server::ProtocolServerFactory NewProtocolServerFactory(ProviderFactory factory) {
  return [factory = std::move(factory)]() -> std::unique_ptr<server::ProtocolServer> {
    return std::make_unique<FrameworkProtocolServer>(factory());
  };
}

}  // namespace platform::framework
