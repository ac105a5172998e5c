/*
 * Reports the server's version by asking for its health and copying the version part of the answer
 * into the state. Read prepares the model, sends the request, converts the answer and stores it,
 * in that order. A failed start or request ends it before the state is set.
 */
#include "internal/provider/version.h"

#include "internal/provider/models/version.h"

namespace internal::provider {

void VersionDataSource::Schema(const fw::Context&, const fw::datasource::SchemaRequest&,
                               fw::datasource::SchemaResponse& resp) {
  namespace schema = fw::schema;
  resp.Schema = schema::Schema{
      .MarkdownDescription = "Meta --- This data source can be used to get the current version of quorvane.",
      .Attributes = {
          schema::Int64Attribute{.Name = "major", .Computed = true, .MarkdownDescription = "The major version number."},
          schema::Int64Attribute{.Name = "minor", .Computed = true, .MarkdownDescription = "The minor version number."},
          schema::Int64Attribute{
              .Name = "revision", .Computed = true, .MarkdownDescription = "The revision version number."},
          schema::StringAttribute{.Name = "version", .Computed = true, .MarkdownDescription = "The full version."},
      }};
}

void VersionDataSource::Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req,
                             fw::datasource::ReadResponse& resp) {
  models::Version data;
  // The client and the authentication are used only once Begin has succeeded.
  if (!Begin(req.Config, ctx, data, resp.Diagnostics)) return;

  auto health = client->PublicAPI.HealthExecute(client->PublicAPI.Health(auth));
  if (health.err) {
    resp.Diagnostics.AddError("Client Error", "Unable to read version, got error: " + health.err.Error());
    return;
  }
  // The pointer passed on is borrowed from health, which is destroyed when Read returns.
  data.Write(ctx, GetVersionOk(health.result.get()).first, resp.Diagnostics);
  resp.Diagnostics.Append(resp.State.Set(ctx, data));
}

std::unique_ptr<fw::datasource::DataSource> NewVersionDataSource() { return std::make_unique<VersionDataSource>(); }

}  // namespace internal::provider
