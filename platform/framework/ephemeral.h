// The ephemeral resource contract, with the optional
// EphemeralResourceWithConfigure. Terraform never stores the result.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/component.h"

namespace platform::framework::ephemeral {

// Metadata, schema and configure records are those of every component.
using namespace component;  // NOLINT(google-build-using-namespace)

struct OpenRequest {
  tfsdk::Config Config{};
};
struct OpenResponse {
  tfsdk::EphemeralResultData Result{};  // starts as the configuration
  diag::Diagnostics Diagnostics{};
};

class EphemeralResource : public component::Component {
 public:
  virtual void Open(const Context& ctx, const OpenRequest& req, OpenResponse& resp) = 0;
};

using EphemeralResourceWithConfigure = component::WithConfigure;

}  // namespace platform::framework::ephemeral

namespace platform::framework {
using EphemeralResourceFactory = std::function<std::unique_ptr<ephemeral::EphemeralResource>()>;
}
