// quorvane_user_token: the bearer token the provider obtained at
// configuration, as an ephemeral value that Terraform never stores.
#pragma once

#include "internal/provider/component.h"

namespace internal::provider {

class UserTokenEphemeralResource : public QuorvaneEphemeralResource {
 public:
  UserTokenEphemeralResource() : QuorvaneEphemeralResource("_user_token") {}
  void Schema(const fw::Context& ctx, const fw::ephemeral::SchemaRequest& req,
              fw::ephemeral::SchemaResponse& resp) override;
  void Open(const fw::Context& ctx, const fw::ephemeral::OpenRequest& req, fw::ephemeral::OpenResponse& resp) override;
};

std::unique_ptr<fw::ephemeral::EphemeralResource> NewUserTokenEphemeralResource();

}  // namespace internal::provider
