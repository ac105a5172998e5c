// The provider contract. Optional parts are separate interfaces:
// ProviderWithEphemeralResources, ProviderWithFunctions.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/datasource.h"
#include "platform/framework/ephemeral.h"
#include "platform/framework/resource.h"
#include "platform/framework/schema.h"
#include "platform/framework/tfsdk.h"

namespace platform::framework::function {

// Provider functions. This framework serves none: a provider lists none.
class Function {
 public:
  // Virtual because functions are owned and deleted through a unique_ptr to this base.
  virtual ~Function() = default;
};

}  // namespace platform::framework::function

namespace platform::framework {
using FunctionFactory = std::function<std::unique_ptr<function::Function>()>;
}

namespace platform::framework::provider {

struct MetadataRequest {};
struct MetadataResponse {
  std::string TypeName{};
  std::string Version{};
};

struct SchemaRequest {};
struct SchemaResponse {
  schema::Schema Schema{};
  diag::Diagnostics Diagnostics{};
};

struct ConfigureRequest {
  std::string TerraformVersion{};
  tfsdk::Config Config{};
};
struct ConfigureResponse {
  diag::Diagnostics Diagnostics{};
  // Handed to each component's Configure (empty: none).
  std::any DataSourceData{};
  // A std::any holds only copyable values, so a client is handed over as a shared_ptr and not a
  // unique_ptr. The reader must cast to exactly the stored type: a shared_ptr<T> is not found as a
  // shared_ptr<const T>.
  std::any ResourceData{};
  std::any EphemeralResourceData{};
};

class Provider {
 public:
  virtual ~Provider() = default;
  virtual void Metadata(const Context& ctx, const MetadataRequest& req, MetadataResponse& resp) = 0;
  virtual void Schema(const Context& ctx, const SchemaRequest& req, SchemaResponse& resp) = 0;
  // The server in providerserver.cpp runs this under the same lock as its reading of the catalog,
  // so the two do not overlap. Calls on components do not take that lock and may run meanwhile.
  virtual void Configure(const Context& ctx, const ConfigureRequest& req, ConfigureResponse& resp) = 0;
  // Gives factories and not objects, since a resource is made anew for each call; state to be
  // shared between calls belongs in ResourceData.
  virtual std::vector<ResourceFactory> Resources(const Context& ctx) = 0;
  virtual std::vector<DataSourceFactory> DataSources(const Context& ctx) = 0;
};

// Does not derive from Provider, so a provider that offers ephemeral resources inherits from both
// classes.
class ProviderWithEphemeralResources {
 public:
  virtual ~ProviderWithEphemeralResources() = default;
  virtual std::vector<EphemeralResourceFactory> EphemeralResources(const Context& ctx) = 0;
};

class ProviderWithFunctions {
 public:
  virtual ~ProviderWithFunctions() = default;
  virtual std::vector<FunctionFactory> Functions(const Context& ctx) = 0;
};

}  // namespace platform::framework::provider

namespace platform::framework {
using ProviderFactory = std::function<std::unique_ptr<provider::Provider>()>;
}
