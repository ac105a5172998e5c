// Token operations: obtain a bearer token for a user, renew the current one.
#pragma once

#include <memory>

#include "quorvane/model_refresh_token_200_response.h"
#include "quorvane/model_request_token_request.h"
#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class TokensAPIService;

class ApiRequestTokenRequest : public Builder<ApiRequestTokenRequest, TokensAPIService, quorvane::RequestTokenRequest> {
 public:
  using Builder::Builder;
  using Result = std::shared_ptr<RefreshToken200Response>;
  static const Route route;
  [[nodiscard]] ApiRequestTokenRequest RequestTokenRequest(const quorvane::RequestTokenRequest& body) const {
    return WithBody(body);
  }
  [[nodiscard]] CallResult<Result> Execute() const;
};

class ApiRefreshTokenRequest : public Builder<ApiRefreshTokenRequest, TokensAPIService, NoBody> {
 public:
  using Builder::Builder;
  using Result = std::shared_ptr<RefreshToken200Response>;
  static const Route route;
  [[nodiscard]] CallResult<Result> Execute() const;
};

class TokensAPIService : public APIService {
 public:
  using APIService::APIService;

  // POST /tokens with the user's credentials.
  [[nodiscard]] ApiRequestTokenRequest RequestToken(Context ctx) const;
  [[nodiscard]] CallResult<ApiRequestTokenRequest::Result> RequestTokenExecute(const ApiRequestTokenRequest& r) const;
  // GET /tokens: renews the token that the context carries.
  [[nodiscard]] ApiRefreshTokenRequest RefreshToken(Context ctx) const;
  [[nodiscard]] CallResult<ApiRefreshTokenRequest::Result> RefreshTokenExecute(const ApiRefreshTokenRequest& r) const;
};

}  // namespace quorvane
