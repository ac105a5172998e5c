// Operations against the test server: a context with the bearer token of
// the server's first user.
#pragma once

#include "quorvane/client.h"
#include "tests/testserver/harness.h"

namespace quorvane_test {

inline quorvane::Context Authenticated(const quorvane::APIClient& client, const testsupport::LocalQuorvane& server) {
  quorvane::RequestTokenRequest credentials;
  credentials.SetIdentity(server.Config().users.front().first);
  credentials.SetSecret(server.Config().users.front().second);
  auto token = client.TokensAPI.RequestToken(quorvane::Context::Background()).RequestTokenRequest(credentials).Execute();
  return quorvane::Context::Background().WithValue(quorvane::ContextAccessToken, GetToken(token.result.get()));
}

}  // namespace quorvane_test
