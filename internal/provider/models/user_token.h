// The user-token ephemeral resource's result.
#pragma once

#include "platform/framework/framework.h"

namespace internal::provider::models {

namespace fw = platform::framework;

struct UserToken {
  fw::types::String Token;

  static auto Attributes() { return fw::Fields(fw::Field("token", &UserToken::Token)); }
};

}  // namespace internal::provider::models
