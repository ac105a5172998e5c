// The data source contract, with the optional DataSourceWithConfigure.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/component.h"

namespace platform::framework::datasource {

using component::ConfigureRequest;
using component::ConfigureResponse;
using component::MetadataRequest;
using component::MetadataResponse;
using component::SchemaRequest;
using component::SchemaResponse;

struct ReadRequest {
  tfsdk::Config Config{};
};
struct ReadResponse {
  tfsdk::State State{};  // starts as the configuration
  diag::Diagnostics Diagnostics{};
};

class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual void Metadata(const Context& ctx, const MetadataRequest& req, MetadataResponse& resp) = 0;
  virtual void Schema(const Context& ctx, const SchemaRequest& req, SchemaResponse& resp) = 0;
  virtual void Read(const Context& ctx, const ReadRequest& req, ReadResponse& resp) = 0;
};

using DataSourceWithConfigure = component::WithConfigure;

}  // namespace platform::framework::datasource

namespace platform::framework {
using DataSourceFactory = std::function<std::unique_ptr<datasource::DataSource>()>;
}
