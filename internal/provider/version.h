// quorvane_version: the version of the Quorvane server.
#pragma once

#include "internal/provider/component.h"

namespace internal::provider {

// Takes no input, since its schema has only computed attributes. It declares no fields, and each
// Read that gets past its start asks the server anew.
class VersionDataSource : public QuorvaneDataSource {
 public:
  VersionDataSource() : QuorvaneDataSource("_version") {}
  void Schema(const fw::Context& ctx, const fw::datasource::SchemaRequest& req,
              fw::datasource::SchemaResponse& resp) override;
  void Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req,
            fw::datasource::ReadResponse& resp) override;
};

std::unique_ptr<fw::datasource::DataSource> NewVersionDataSource();

}  // namespace internal::provider
