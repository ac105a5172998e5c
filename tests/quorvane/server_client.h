// A REST client of a test server started for the test, and a context with
// the first user's token.
#pragma once

#include <gtest/gtest.h>

#include "quorvane/client.h"
#include "tests/quorvane/capture.h"
#include "tests/testserver/harness.h"

namespace quorvane_test {

class ServerClient : public ::testing::Test {
 protected:
  ServerClient() {
    quorvane::RequestTokenRequest credentials;
    credentials.SetIdentity(server.Config().users.front().first);
    credentials.SetSecret(server.Config().users.front().second);
    auto token = c->TokensAPI.RequestToken(quorvane::Context::Background()).RequestTokenRequest(credentials).Execute();
    auth = quorvane::Context::Background().WithValue(quorvane::ContextAccessToken, token.result->GetToken());
  }

  testsupport::LocalQuorvane server;
  std::shared_ptr<quorvane::APIClient> c = ClientAt(server.URL() + "/api");
  quorvane::Context auth;
};

}  // namespace quorvane_test
