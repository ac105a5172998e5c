// What resources, data sources and ephemeral resources share: naming,
// schema and configuration with the provider's data.
#pragma once

#include <any>
#include <string>

#include "platform/framework/schema.h"
#include "platform/framework/tfsdk.h"

namespace platform::framework::component {

struct MetadataRequest {
  std::string ProviderTypeName{};
};
struct MetadataResponse {
  std::string TypeName{};
};

struct SchemaRequest {};
struct SchemaResponse {
  schema::Schema Schema{};
  diag::Diagnostics Diagnostics{};
};

struct ConfigureRequest {
  std::any ProviderData{};  // empty until the provider is configured
};
struct ConfigureResponse {
  diag::Diagnostics Diagnostics{};
};

// What every component answers: its type name and its schema.
class Component {
 public:
  virtual ~Component() = default;
  virtual void Metadata(const Context& ctx, const MetadataRequest& req, MetadataResponse& resp) = 0;
  virtual void Schema(const Context& ctx, const SchemaRequest& req, SchemaResponse& resp) = 0;
};

// The optional configure step of a component: it runs before each call,
// with the data the provider's Configure published for its section of the
// catalog (resources, data sources or ephemeral resources).
class WithConfigure {
 public:
  virtual ~WithConfigure() = default;
  virtual void Configure(const Context& ctx, const ConfigureRequest& req, ConfigureResponse& resp) = 0;
};

}  // namespace platform::framework::component
