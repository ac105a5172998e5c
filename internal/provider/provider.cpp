/*
 * Declares the provider block, turns that block into an authenticated API client and lists the
 * component factories. Each setting comes from the block first and from the environment second,
 * and is checked before anything is sent. Configure then exchanges the username and password for a
 * bearer token, and publishes the client and that token in one shared data object for the data
 * sources, resources and ephemeral resources. Problems go into the response's diagnostics, and a
 * stage that fails returns before that object is handed out.
 */
#include "internal/provider/provider.h"

#include <cstdlib>

#include "internal/provider/access_list.h"
#include "internal/provider/certificate.h"
#include "internal/provider/dead_host.h"
#include "internal/provider/helpers.h"
#include "internal/provider/lifecycle.h"
#include "internal/provider/proxy_host.h"
#include "internal/provider/redirection_host.h"
#include "internal/provider/settings.h"
#include "internal/provider/stream.h"
#include "internal/provider/user.h"
#include "internal/provider/user_token.h"
#include "internal/provider/version.h"
#include "quorvane/client.h"

namespace internal::provider {
namespace {

namespace log = platform::log;

// A setting of the provider block; when the block leaves it empty, the
// environment variable's value (empty when unset). `label` names it in the
// log ("Url", "Username", "Password").
std::string Setting(const fw::Context& ctx, const fw::types::String& value, const std::string& label,
                    const char* variable) {
  // A null or unknown value also reads as empty text here, so it falls through to the environment
  // just as an explicit empty string does.
  if (!value.ValueString().empty()) return value.ValueString();
  log::Trace(ctx, label + " is not set in configuration, checking environment variables");
  const char* env = std::getenv(variable);
  // The null check matters: getenv returns null for an unset variable, and building a std::string
  // from null is undefined.
  return env != nullptr ? env : "";
}

// A credential that neither the block nor the environment gave: an error on
// its attribute.
void RequireCredential(const fw::Context& ctx, const std::string& value, const std::string& attribute,
                       const std::string& label, fw::diag::Diagnostics& diags) {
  // Only records the error and lets the caller go on, so a configuration lacking both username and
  // password yields two errors in one run. Configure must therefore check the diagnostics before
  // it uses the values.
  if (!value.empty()) return;
  log::Debug(ctx, label + " is not set in configuration or environment variables");
  diags.AddAttributeError(fw::path::Root(attribute), label + " is required",
                          "Please provide a " + attribute + " value");
}

}  // namespace

void QuorvaneProvider::Metadata(const fw::Context&, const fw::provider::MetadataRequest&,
                                fw::provider::MetadataResponse& resp) {
  // The components' type names start with this text: the suffix `_proxy_host` gives
  // `quorvane_proxy_host`.
  resp.TypeName = "quorvane";
  resp.Version = version;
}

void QuorvaneProvider::Schema(const fw::Context&, const fw::provider::SchemaRequest&,
                              fw::provider::SchemaResponse& resp) {
  namespace schema = fw::schema;
  // The three attributes are optional because Configure can take each from the environment;
  // marking one required would reject a block that relies on its variable. The names must match
  // the field table of QuorvaneProviderModel, through which Configure reads the block.
  resp.Schema = schema::Schema{
      .MarkdownDescription = "Use the Quorvane (QRV) provider to interact with resources from Quorvane.",
      .Attributes = {
          schema::StringAttribute{
              .Name = "url",
              .Optional = true,
              .MarkdownDescription =
                  "Full Quorvane URL with protocol and port (e.g. `http://localhost:81`). You should **NOT** "
                  "supply any path (`/api`), the SDK will use the appropriate paths. Can be specified via the "
                  "`QUORVANE_URL` environment variable.",
          },
          schema::StringAttribute{
              .Name = "username",
              .Optional = true,
              .MarkdownDescription = "Username for Quorvane authentication. Can be specified via the "
                                     "`QUORVANE_USERNAME` environment variable.",
          },
          schema::StringAttribute{
              .Name = "password",
              .Optional = true,
              .Sensitive = true,
              .MarkdownDescription = "Password for Quorvane authentication. Can be specified via the "
                                     "`QUORVANE_PASSWORD` environment variable.",
          },
      }};
}

void QuorvaneProvider::Configure(const fw::Context& ctx, const fw::provider::ConfigureRequest& req,
                                 fw::provider::ConfigureResponse& resp) {
  QuorvaneProviderModel config;
  resp.Diagnostics.Append(req.Config.Get(ctx, config));
  if (resp.Diagnostics.HasError()) {
    log::Trace(ctx, "Failed to load provider configuration");
    return;
  }

  // A URL that does not parse ends the step at once, so missing credentials are not reported along
  // with it.
  const std::string url = Setting(ctx, config.Url, "Url", "QUORVANE_URL");
  auto [parsed, parseErr] = quorvane::ParseURL(url);
  if (parseErr) {
    resp.Diagnostics.AddAttributeError(fw::path::Root("url"), "Url is required", "Please provide a valid url value");
    return;
  }
  // The API root is appended here, which is why the schema text asks for a URL without any path.
  const quorvane::URL baseURL = parsed.JoinPath({"/api"});

  const std::string username = Setting(ctx, config.Username, "Username", "QUORVANE_USERNAME");
  RequireCredential(ctx, username, "username", "Username", resp.Diagnostics);
  const std::string password = Setting(ctx, config.Password, "Password", "QUORVANE_PASSWORD");
  RequireCredential(ctx, password, "password", "Password", resp.Diagnostics);

  // Checked only after both credentials were looked up, so that their errors arrive together. Past
  // this point neither is empty.
  if (resp.Diagnostics.HasError()) {
    log::Trace(ctx, "Failed to load provider configuration");
    return;
  }

  // The masking belongs to the returned context and not to ctx, so log calls from here on must
  // pass `masked` to keep the username and password out of their messages.
  const fw::Context masked = log::MaskMessageStrings(ctx, {username, password});
  log::Info(masked, "Initializing the Quorvane API client");

  // Without libcurl no request can be sent: said here, before the token
  // request would fail with it.
  if (const auto unavailable = quorvane::DefaultHTTPClientUnavailable()) {
    resp.Diagnostics.AddError("Cannot load libcurl", unavailable.Error());
    return;
  }
  auto configuration = quorvane::NewConfiguration();
  // Set before the client is built from this configuration. The call at(0) throws if the list of
  // servers is empty.
  configuration->Servers.at(0).URL = baseURL.String();
  auto client = quorvane::NewAPIClient(configuration);

  log::Info(masked, "Authenticating with the Quorvane API");
  quorvane::RequestTokenRequest credentials;
  credentials.SetIdentity(username);
  credentials.SetSecret(password);
  // Runs on a plain background context, since no token exists yet: this is the call that obtains
  // it.
  auto token = client->TokensAPI.RequestTokenExecute(
      client->TokensAPI.RequestToken(quorvane::Context::Background()).RequestTokenRequest(credentials));
  // Without a token every later call would go out as "Bearer " and fail.
  const std::string bearer = GetToken(token.result.get());
  // Two failures meet here: the request failed, or it succeeded with a reply that holds no token.
  // The second brings no error text of its own, so NoObjectInReply supplies one.
  if (token.err || bearer.empty()) {
    resp.Diagnostics.AddError("Failed to authenticate with the Quorvane API",
                              token.err ? token.err.Error() : NoObjectInReply("token"));
    return;
  }
  log::Info(masked, "Successfully authenticated with the Quorvane API");

  // The three kinds of component share this one object, which lives as long as one of them holds
  // it. It is filled completely before it is handed out.
  auto data = std::make_shared<QuorvaneProviderData>();
  data->Client = client;
  // The token is carried by this context and is not set on the client here, so authenticated calls
  // have to start from Auth.
  data->Auth = quorvane::Context::Background().WithValue(quorvane::ContextAccessToken, bearer);
  resp.DataSourceData = data;
  resp.ResourceData = data;
  resp.EphemeralResourceData = data;
  log::Info(masked, "Successfully initialized the Quorvane API client");
}

// The component lists are written by hand, each in the order of the type
// names: a new kind's constructors go here.
std::vector<fw::ResourceFactory> QuorvaneProvider::Resources(const fw::Context&) {
  return {NewAccessListResource,
          NewCertificateCustomResource,
          NewCertificateLetsencryptResource,
          NewDeadHostResource,
          NewProxyHostResource,
          NewRedirectionHostResource,
          NewSettingsResource,
          NewStreamResource};
}

std::vector<fw::DataSourceFactory> QuorvaneProvider::DataSources(const fw::Context&) {
  // A kind that is read both singly and as a list needs two entries, one for each data source.
  return {NewAccessListDataSource,      NewAccessListsDataSource,
          NewCertificateDataSource,     NewCertificatesDataSource,
          NewDeadHostDataSource,        NewDeadHostsDataSource,
          NewProxyHostDataSource,       NewProxyHostsDataSource,
          NewRedirectionHostDataSource, NewRedirectionHostsDataSource,
          NewSettingsDataSource,        NewStreamDataSource,
          NewStreamsDataSource,         NewUserDataSource,
          NewUserMeDataSource,          NewUsersDataSource,
          NewVersionDataSource};
}

std::vector<fw::EphemeralResourceFactory> QuorvaneProvider::EphemeralResources(const fw::Context&) {
  return {NewUserTokenEphemeralResource};
}

std::vector<fw::FunctionFactory> QuorvaneProvider::Functions(const fw::Context&) { return {}; }

fw::ProviderFactory New(std::string version) {
  // The lambda owns the version text and copies it into each provider instead of moving it out, so
  // it can be called repeatedly with the same result.
  return [version = std::move(version)] { return std::make_unique<QuorvaneProvider>(version); };
}

}  // namespace internal::provider
