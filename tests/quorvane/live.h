// Operations against the test server: a context with the bearer token of
// the server's first user, and a fixture with a server started for the test,
// a client of it and that context.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "quorvane/client.h"
#include "tests/quorvane/capture.h"
#include "tests/testserver/harness.h"

namespace quorvane_test {

inline quorvane::Context Authenticated(const quorvane::APIClient& client, const testsupport::LocalQuorvane& server) {
  quorvane::RequestTokenRequest credentials;
  credentials.SetIdentity(server.Config().users.front().first);
  credentials.SetSecret(server.Config().users.front().second);
  auto token =
      client.TokensAPI.RequestToken(quorvane::Context::Background()).RequestTokenRequest(credentials).Execute();
  return quorvane::Context::Background().WithValue(quorvane::ContextAccessToken, GetToken(token.result.get()));
}

class ServerClient : public ::testing::Test {
 protected:
  testsupport::LocalQuorvane server;
  std::shared_ptr<quorvane::APIClient> c = ClientAt(server.URL() + "/api");
  quorvane::Context auth = Authenticated(*c, server);
};

}  // namespace quorvane_test
