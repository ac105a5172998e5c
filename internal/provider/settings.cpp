#include "internal/provider/settings.h"

#include <optional>
#include <vector>

#include "internal/provider/lifecycle.h"
#include "internal/provider/schemas.h"

namespace internal::provider {

namespace {

// The planned members of the default site that the server does not hold
// after an update it answered with success, as "page \"404\", not
// \"html\""; empty when it holds them all. Members planned unknown are
// whatever the server holds.
std::string NotTaken(const fw::types::Object& planned, const fw::types::Object& held) {
  const auto text = [](const platform::values::Value& v) {
    return v.IsNull() ? std::string("null") : quorvane::Quote(v.AsString());
  };
  std::string missed;
  if (!planned.ToValue().IsKnown()) return missed;
  for (const auto& [name, want] : planned.ToValue().Members()) {
    const platform::values::Value got = held.ToValue().AttributeValue(name);
    if (want.IsUnknown() || got == want) continue;
    missed += (missed.empty() ? "" : ", ") + name + " " + text(got) + ", not " + text(want);
  }
  return missed;
}

// The server's list of settings; none, with the error, when it cannot be
// read.
std::optional<std::vector<quorvane::GetSettings200ResponseInner>> ListSettings(const quorvane::APIClient& client,
                                                                               const quorvane::Context& auth,
                                                                               fw::diag::Diagnostics& diags) {
  auto listed = client.SettingsAPI.GetSettings(auth).Execute();
  if (listed.err) {
    diags.AddError("Client Error", ActionFailed("read", "settings", listed.err.Error()));
    return std::nullopt;
  }
  return std::move(listed.result);
}

// Fills the record from the server's list of settings; false, with the
// error, when the list cannot be read.
bool ReadSettings(const fw::Context& ctx, const quorvane::APIClient& client, const quorvane::Context& auth,
                  models::Settings& data, fw::diag::Diagnostics& diags) {
  const auto listed = ListSettings(client, auth, diags);
  if (listed) data.Write(ctx, *listed, diags);
  return listed.has_value();
}

}  // namespace

fw::schema::Schema SettingsResource::ResourceSchema() {
  namespace schema = fw::schema;
  constexpr std::string_view what = "What to show when Nginx is hit with an unknown Host.";
  return schema::Schema{
      .MarkdownDescription = "Settings --- This resource can be used to manage settings.",
      .Attributes = {schema::SingleNestedAttribute{
          .Name = "default_site",
          .Attributes =
              {schema::StringAttribute{
                   .Name = "page",
                   .Required = true,
                   .MarkdownDescription = std::string(what),
                   .Validators = {fw::stringvalidator::OneOf("congratulations", "404", "444", "redirect", "html")}},
               schema::StringAttribute{
                   .Name = "redirect", .Optional = true, .Computed = true, .MarkdownDescription = "Redirect to."},
               schema::StringAttribute{
                   .Name = "html", .Optional = true, .Computed = true, .MarkdownDescription = "HTML Content."}},
          .Optional = true,
          .Computed = true,
          .MarkdownDescription = std::string(what),
          .PlanModifiers = {fw::planmodifier::UseStateForUnknown()},
      }}};
}

void SettingsResource::Schema(const fw::Context&, const fw::resource::SchemaRequest&,
                              fw::resource::SchemaResponse& resp) {
  resp.Schema = ResourceSchema();
}

void SettingsResource::Create(const fw::Context& ctx, const fw::resource::CreateRequest& req,
                              fw::resource::CreateResponse& resp) {
  Apply(ctx, req.Plan, resp.State, resp.Diagnostics);
}

void SettingsResource::Update(const fw::Context& ctx, const fw::resource::UpdateRequest& req,
                              fw::resource::UpdateResponse& resp) {
  Apply(ctx, req.Plan, resp.State, resp.Diagnostics);
}

// A failed read is an error whatever its text: the setting cannot be gone.
void SettingsResource::Read(const fw::Context& ctx, const fw::resource::ReadRequest& req,
                            fw::resource::ReadResponse& resp) {
  models::Settings data;
  if (!Begin(req.State, ctx, data, resp.Diagnostics)) return;
  if (!ReadSettings(ctx, *client, auth, data, resp.Diagnostics)) return;
  resp.Diagnostics.Append(resp.State.Set(ctx, data));
}

void SettingsResource::Delete(const fw::Context&, const fw::resource::DeleteRequest&,
                              fw::resource::DeleteResponse& resp) {
  resp.Diagnostics.AddWarning("Settings not changed",
                              "The settings resource has been removed, but the settings have not been changed.");
}

void SettingsResource::Apply(const fw::Context& ctx, const fw::tfsdk::Plan& plan, fw::tfsdk::State& state,
                             fw::diag::Diagnostics& diags) const {
  models::Settings data;
  if (!Begin(plan, ctx, data, diags)) return;
  updateSettings(ctx, data, diags);
  if (diags.HasError()) return;
  const fw::types::Object planned = data.DefaultSite;
  if (!ReadSettings(ctx, *client, auth, data, diags)) return;
  // An update answered with success that the server did not carry out.
  if (const std::string missed = NotTaken(planned, data.DefaultSite); !missed.empty()) {
    diags.AddAttributeError(fw::path::Root("default_site"), "Client Error",
                            ActionFailed("update", "setting",
                                         "the server did not take the setting: it holds " + missed));
    return;
  }
  diags.Append(state.Set(ctx, data));
}

// A known default site is sent on every create and update, also when it is
// what the server holds; a null one fails its conversion before anything is
// sent. A member that the plan leaves open takes the server's value of this
// moment (there is no prior state on create), so that leaving `html` out
// keeps the page that the server holds; a list that does not show the
// default site's members is an error, and nothing is sent.
void SettingsResource::updateSettings(const fw::Context& ctx, const models::Settings& plan,
                                      fw::diag::Diagnostics& diags) const {
  if (plan.DefaultSite.IsUnknown()) return;
  const auto site = models::Take(models::SettingDefaultSiteAs(ctx, plan.DefaultSite), diags);
  if (diags.HasError()) return;
  models::SettingDefaultSite current;
  if (!site.Complete()) {
    const auto listed = ListSettings(*client, auth, diags);
    if (!listed) return;
    if (const std::string lacks = models::DefaultSiteLacks(*listed); !lacks.empty()) {
      diags.AddAttributeError(fw::path::Root("default_site"), "Client Error",
                              ActionFailed("update", "setting",
                                           "the server's list of settings shows " + lacks +
                                               ", so what default_site leaves out cannot be kept"));
      return;
    }
    current.Write(ctx, models::FindDefaultSite(*listed), diags);
  }
  const auto body = site.ToRequest(ctx, current, diags);
  if (diags.HasError()) return;
  const auto updated =
      client->SettingsAPI.UpdateSetting(auth, std::string(models::kDefaultSiteId)).UpdateSettingRequest(body).Execute();
  if (updated.err) {
    diags.AddAttributeError(fw::path::Root("default_site"), "Client Error",
                            ActionFailed("update", "setting", updated.err.Error()));
  }
}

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
  if (!ReadSettings(ctx, *client, auth, data, resp.Diagnostics)) return;
  resp.Diagnostics.Append(resp.State.Set(ctx, data));
}

std::unique_ptr<fw::resource::Resource> NewSettingsResource() { return std::make_unique<SettingsResource>(); }
std::unique_ptr<fw::datasource::DataSource> NewSettingsDataSource() { return std::make_unique<SettingsDataSource>(); }

}  // namespace internal::provider
