// Token operations: obtain a bearer token for a user, renew the current one.
#pragma once

#include "quorvane/internal/operation.h"
#include "quorvane/model_refresh_token_200_response.h"
#include "quorvane/model_request_token_request.h"

namespace quorvane {

// RefreshToken renews the token that the context carries.
#define QUORVANE_TOKENS_OPERATIONS(X)                                                                           \
  X(RequestToken, ApiRequestTokenRequest, One<RefreshToken200Response>(), Post("/tokens"), RequestTokenRequest) \
  X(RefreshToken, ApiRefreshTokenRequest, One<RefreshToken200Response>(), Get("/tokens"))
QUORVANE_SERVICE(TokensAPIService, QUORVANE_TOKENS_OPERATIONS)

}  // namespace quorvane
