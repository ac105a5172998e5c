/*
 * Defines the routes of the two token requests and links the service to them. Both go to /tokens
 * and are told apart by method alone: POST sends a body to obtain a token, GET sends none and
 * renews one. Each Execute on the service forwards to the request's own, which calls Run.
 */
#include "quorvane/api_tokens.h"

#include "quorvane/executor.h"

namespace quorvane {

// The body's name is the record's, RequestTokenRequest, with its first letter in lower case.
const Route ApiRequestTokenRequest::route{
    .key = "TokensAPIService.RequestToken",
    .method = "POST",
    .path = "/tokens",
    .body = "requestTokenRequest",
    .contentTypes = {"application/json"},
    .accepts = {"application/json"},
};

const Route ApiRefreshTokenRequest::route{
    .key = "TokensAPIService.RefreshToken",
    .method = "GET",
    .path = "/tokens",
    .accepts = {"application/json"},
};

CallResult<ApiRequestTokenRequest::Result> ApiRequestTokenRequest::Execute() const { return Run(*this); }
CallResult<ApiRefreshTokenRequest::Result> ApiRefreshTokenRequest::Execute() const { return Run(*this); }

ApiRequestTokenRequest TokensAPIService::RequestToken(Context ctx) const { return {std::move(ctx), this}; }
CallResult<ApiRequestTokenRequest::Result> TokensAPIService::RequestTokenExecute(const ApiRequestTokenRequest& r) const {
  return r.Execute();
}

ApiRefreshTokenRequest TokensAPIService::RefreshToken(Context ctx) const { return {std::move(ctx), this}; }
CallResult<ApiRefreshTokenRequest::Result> TokensAPIService::RefreshTokenExecute(const ApiRefreshTokenRequest& r) const {
  return r.Execute();
}

}  // namespace quorvane
