// The ephemeral resource contract, with the optional
// EphemeralResourceWithConfigure. Terraform never stores the result.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/component.h"

namespace platform::framework::ephemeral {

using component::ConfigureRequest;
using component::ConfigureResponse;
using component::MetadataRequest;
using component::MetadataResponse;
using component::SchemaRequest;
using component::SchemaResponse;

struct OpenRequest {
  tfsdk::Config Config{};
};
struct OpenResponse {
  tfsdk::EphemeralResultData Result{};  // starts as the configuration
  diag::Diagnostics Diagnostics{};
};

class EphemeralResource {
 public:
  virtual ~EphemeralResource() = default;
  virtual void Metadata(const Context& ctx, const MetadataRequest& req, MetadataResponse& resp) = 0;
  virtual void Schema(const Context& ctx, const SchemaRequest& req, SchemaResponse& resp) = 0;
  virtual void Open(const Context& ctx, const OpenRequest& req, OpenResponse& resp) = 0;
};

using EphemeralResourceWithConfigure = component::WithConfigure;

}  // namespace platform::framework::ephemeral

namespace platform::framework {
using EphemeralResourceFactory = std::function<std::unique_ptr<ephemeral::EphemeralResource>()>;
}
