// The floor of Terraform's own cost for the proxy host's schema, for
// bench/proxy_hosts.sh: a plug-in on the platform layer that serves the
// provider's schema and quorvane_proxy_host's, keeps the planned state as
// the new state (with an id of its own) and reads nothing back. It makes no
// REST call, so what it costs beside the provider is Terraform's work and
// the plug-in protocol's. It is not part of the provider.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "internal/provider/provider.h"
#include "internal/provider/proxy_host.h"
#include "platform/cli/log_line.h"
#include "platform/framework/protocol_server_factory.h"
#include "platform/server/serve.h"

namespace {

namespace fw = platform::framework;
using internal::provider::ProxyHostTraits;

class StubProxyHost final : public fw::resource::Resource {
 public:
  explicit StubProxyHost(std::atomic<std::int64_t>& ids) : ids_(ids) {}

  void Metadata(const fw::Context&, const fw::component::MetadataRequest& req,
                fw::component::MetadataResponse& resp) override {
    resp.TypeName = req.ProviderTypeName + std::string(ProxyHostTraits::kOptions.suffix);
  }
  void Schema(const fw::Context&, const fw::component::SchemaRequest&, fw::component::SchemaResponse& resp) override {
    resp.Schema = ProxyHostTraits::ResourceSchema();
  }
  // The plan, with an id; the other computed values that the plan leaves
  // unknown become null.
  void Create(const fw::Context& ctx, const fw::resource::CreateRequest& req,
              fw::resource::CreateResponse& resp) override {
    resp.State.Raw = req.Plan.Raw;
    resp.Diagnostics.Append(resp.State.SetAttribute(ctx, fw::path::Root("id"), fw::types::Int64::Value(++ids_)));
  }
  void Read(const fw::Context&, const fw::resource::ReadRequest&, fw::resource::ReadResponse&) override {}
  void Update(const fw::Context&, const fw::resource::UpdateRequest& req, fw::resource::UpdateResponse& resp) override {
    resp.State.Raw = req.Plan.Raw;
  }
  void Delete(const fw::Context&, const fw::resource::DeleteRequest&, fw::resource::DeleteResponse&) override {}

 private:
  std::atomic<std::int64_t>& ids_;
};

// The provider's own type name, version and configuration schema; no
// configure step, and the one resource.
class StubProvider final : public fw::provider::Provider {
 public:
  void Metadata(const fw::Context& ctx, const fw::provider::MetadataRequest& req,
                fw::provider::MetadataResponse& resp) override {
    real_.Metadata(ctx, req, resp);
  }
  void Schema(const fw::Context& ctx, const fw::provider::SchemaRequest& req,
              fw::provider::SchemaResponse& resp) override {
    real_.Schema(ctx, req, resp);
  }
  void Configure(const fw::Context&, const fw::provider::ConfigureRequest&, fw::provider::ConfigureResponse&) override {
  }
  std::vector<fw::ResourceFactory> Resources(const fw::Context&) override {
    return {[this] { return std::make_unique<StubProxyHost>(ids_); }};
  }
  std::vector<fw::DataSourceFactory> DataSources(const fw::Context&) override { return {}; }

 private:
  internal::provider::QuorvaneProvider real_{"0.0.0"};
  std::atomic<std::int64_t> ids_{0};
};

}  // namespace

int main() {
  const auto servers = fw::NewProtocolServerFactory([] { return std::make_unique<StubProvider>(); });
  const auto error = platform::server::Serve(servers, {.address = SCHEMA_STUB_ADDRESS});
  if (error) platform::cli::Fatal(*error);
  return 0;
}
