/*
 * Serves the settings data source by reusing the resource's schema, turned read-only, and by
 * filling one model from the server. Read goes from the configuration to the server to the state,
 * and stops at the first step that fails.
 */
#include "internal/provider/settings_data_source.h"

#include "internal/provider/schemas.h"
#include "internal/provider/settings_resource.h"

namespace internal::provider {

fw::schema::Schema SettingsDataSource::DataSourceSchema() {
  return fw::schema::Schema{
      .MarkdownDescription = "Settings --- This data source can be used to get information on all settings.",
      .Attributes = schemas::ReadOnlyAttributes(SettingsResource::ResourceSchema().Attributes)};
}

void SettingsDataSource::Schema(const fw::Context&, const fw::datasource::SchemaRequest&,
                                fw::datasource::SchemaResponse& resp) {
  resp.Schema = DataSourceSchema();
}

// Without a default site in the server's list, `default_site` stays null.
void SettingsDataSource::Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req,
                              fw::datasource::ReadResponse& resp) {
  models::Settings data;
  if (!Begin(req.Config, ctx, data, resp.Diagnostics)) return;
  // Both early returns leave the state unset, so a failed read ends with diagnostics and no
  // half-filled settings.
  if (!ReadSettings(ctx, *client, auth, data, resp.Diagnostics)) return;
  resp.Diagnostics.Append(resp.State.Set(ctx, data));
}

std::unique_ptr<fw::datasource::DataSource> NewSettingsDataSource() { return std::make_unique<SettingsDataSource>(); }

}  // namespace internal::provider
