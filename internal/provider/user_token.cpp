/*
 * Hands out the access token that the provider already holds. Open looks it up in the
 * authentication context, with no request of its own to the server, and writes it to the ephemeral
 * result.
 */
#include "internal/provider/user_token.h"

#include <string>

#include "internal/provider/models/user_token.h"

namespace internal::provider {

void UserTokenEphemeralResource::Schema(const fw::Context&, const fw::ephemeral::SchemaRequest&,
                                        fw::ephemeral::SchemaResponse& resp) {
  namespace schema = fw::schema;
  // The token is computed, so a configuration cannot supply it, and sensitive, so Terraform masks
  // it in its output.
  resp.Schema = schema::Schema{
      .MarkdownDescription =
          "Users --- This ephemeral resource can be used to retrieve an ephemeral token for the current user.",
      .Attributes = {
          schema::StringAttribute{.Name = "token",
                                  .Computed = true,
                                  .Sensitive = true,
                                  .MarkdownDescription = "The token for the current user."},
      }};
}

void UserTokenEphemeralResource::Open(const fw::Context& ctx, const fw::ephemeral::OpenRequest& req,
                                      fw::ephemeral::OpenResponse& resp) {
  models::UserToken data;
  if (!Begin(req.Config, ctx, data, resp.Diagnostics)) return;

  std::string token;
  const std::any* value = auth.Value(quorvane::ContextAccessToken);
  // The pointer form of any_cast gives null when the stored type is not exactly std::string, where
  // the reference form would throw. A missing value and one of another type thus take the same
  // branch.
  if (const auto* text = value != nullptr ? std::any_cast<std::string>(value) : nullptr) {
    token = *text;
  } else {
    resp.Diagnostics.AddError("Client Error", "Unable to read token");
  }
  data.Token = fw::types::String::Value(token);
  resp.Diagnostics.Append(resp.Result.Set(ctx, data));
}

std::unique_ptr<fw::ephemeral::EphemeralResource> NewUserTokenEphemeralResource() {
  return std::make_unique<UserTokenEphemeralResource>();
}

}  // namespace internal::provider
