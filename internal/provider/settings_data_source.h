// quorvane_settings: the server's default site, read-only.
#pragma once

#include "internal/provider/component.h"

namespace internal::provider {

// Declares no fields of its own: the schema is static and Read works on a local model, with the
// client and the authentication inherited from the base class.
class SettingsDataSource : public QuorvaneDataSource {
 public:
  SettingsDataSource() : QuorvaneDataSource("_settings") {}

  static fw::schema::Schema DataSourceSchema();

  void Schema(const fw::Context& ctx, const fw::datasource::SchemaRequest& req,
              fw::datasource::SchemaResponse& resp) override;
  void Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req, fw::datasource::ReadResponse& resp) override;
};

std::unique_ptr<fw::datasource::DataSource> NewSettingsDataSource();

}  // namespace internal::provider
