// quorvane_settings, the resource and the data source: the server's default
// site, what nginx shows for a domain name it does not know. The resource is
// a singleton without an id: create adopts the server's setting (sending the
// planned one, if any), delete leaves it as it is, and there is no import.
// The data source reads it.
#pragma once

#include "internal/provider/component.h"
#include "internal/provider/models/settings.h"

namespace internal::provider {

class SettingsResource : public QuorvaneResource {
 public:
  SettingsResource() : QuorvaneResource("_settings") {}

  static fw::schema::Schema ResourceSchema();

  void Schema(const fw::Context& ctx, const fw::resource::SchemaRequest& req,
              fw::resource::SchemaResponse& resp) override;
  void Create(const fw::Context& ctx, const fw::resource::CreateRequest& req,
              fw::resource::CreateResponse& resp) override;
  void Read(const fw::Context& ctx, const fw::resource::ReadRequest& req, fw::resource::ReadResponse& resp) override;
  void Update(const fw::Context& ctx, const fw::resource::UpdateRequest& req,
              fw::resource::UpdateResponse& resp) override;
  void Delete(const fw::Context& ctx, const fw::resource::DeleteRequest& req,
              fw::resource::DeleteResponse& resp) override;

 private:
  // Create and update: the planned default site sent, then the server's
  // list as the new state; an error, and no new state, when the list does
  // not hold what was planned.
  void Apply(const fw::Context& ctx, const fw::tfsdk::Plan& plan, fw::tfsdk::State& state,
             fw::diag::Diagnostics& diags) const;
  // Sends the planned default site unless the plan leaves it unknown; what
  // it leaves out of the site is sent as the server holds it, and nothing is
  // sent, with the error, when the server's list does not show that.
  void updateSettings(const fw::Context& ctx, const models::Settings& plan, fw::diag::Diagnostics& diags) const;
};

class SettingsDataSource : public QuorvaneDataSource {
 public:
  SettingsDataSource() : QuorvaneDataSource("_settings") {}

  static fw::schema::Schema DataSourceSchema();

  void Schema(const fw::Context& ctx, const fw::datasource::SchemaRequest& req,
              fw::datasource::SchemaResponse& resp) override;
  void Read(const fw::Context& ctx, const fw::datasource::ReadRequest& req,
            fw::datasource::ReadResponse& resp) override;
};

std::unique_ptr<fw::resource::Resource> NewSettingsResource();
std::unique_ptr<fw::datasource::DataSource> NewSettingsDataSource();

}  // namespace internal::provider
