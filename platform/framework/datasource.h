// The data source contract, with the optional DataSourceWithConfigure.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/component.h"

namespace platform::framework::datasource {

// Metadata, schema and configure records are those of every component.
using namespace component;  // NOLINT(google-build-using-namespace)

struct ReadRequest {
  tfsdk::Config Config{};
};
struct ReadResponse {
  tfsdk::State State{};  // starts as the configuration
  diag::Diagnostics Diagnostics{};
};

class DataSource : public component::Component {
 public:
  virtual void Read(const Context& ctx, const ReadRequest& req, ReadResponse& resp) = 0;
};

using DataSourceWithConfigure = component::WithConfigure;

}  // namespace platform::framework::datasource

namespace platform::framework {
using DataSourceFactory = std::function<std::unique_ptr<datasource::DataSource>()>;
}
