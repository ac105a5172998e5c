// The token operations and the health request, against the test server and
// against chosen replies.
#include <gtest/gtest.h>

#include "quorvane/client.h"
#include "tests/quorvane/capture.h"
#include "tests/testserver/harness.h"

namespace {

using namespace quorvane;
using quorvane_test::CaptureServer;
using quorvane_test::ClientAt;
using quorvane_test::Parse;

RequestTokenRequest Credentials(const std::string& user, const std::string& password) {
  RequestTokenRequest body;
  body.SetIdentity(user);
  body.SetSecret(password);
  return body;
}

TEST(Tokens, RequestTokenThenAuthenticatedCalls) {
  testsupport::LocalQuorvane::Options options;
  options.version = "2.12.3";
  testsupport::LocalQuorvane server(options);
  const auto c = ClientAt(server.URL() + "/api");

  auto [token, resp, err] = c->TokensAPI.RequestToken(Context::Background())
                                .RequestTokenRequest(Credentials("admin@example.com", "test-password"))
                                .Execute();
  ASSERT_FALSE(err) << err.Error();
  ASSERT_TRUE(token);
  EXPECT_FALSE(token->GetToken().empty());
  EXPECT_FALSE(token->GetExpires().empty());
  EXPECT_EQ(resp->StatusCode, 200);

  const Context auth = Context::Background().WithValue(ContextAccessToken, token->GetToken());
  auto [health, hresp, herr] = c->PublicAPI.HealthExecute(c->PublicAPI.Health(auth));
  ASSERT_FALSE(herr) << herr.Error();
  EXPECT_EQ(health->GetStatus(), "OK");
  EXPECT_EQ(health->GetVersion().GetMajor(), 2);
  EXPECT_EQ(health->GetVersion().GetMinor(), 12);
  EXPECT_EQ(health->GetVersion().GetRevision(), 3);

  // Renewing gives another token that works as well.
  auto [renewed, rresp, rerr] = c->TokensAPI.RefreshToken(auth).Execute();
  ASSERT_FALSE(rerr) << rerr.Error();
  EXPECT_NE(renewed->GetToken(), token->GetToken());
  EXPECT_FALSE(
      c->PublicAPI.Schema(Context::Background().WithValue(ContextAccessToken, renewed->GetToken())).Execute().err);

  // Without a token the server refuses.
  auto [none, nresp, nerr] = c->PublicAPI.Health(Context::Background()).Execute();
  EXPECT_FALSE(none);
  EXPECT_EQ(nerr.Error(), "401 Unauthorized");
  EXPECT_EQ(nresp->StatusCode, 401);
}

TEST(Tokens, FailuresOfTheTokenRequest) {
  testsupport::LocalQuorvane server;
  const auto c = ClientAt(server.URL() + "/api");

  auto [token, resp, err] = c->TokensAPI.RequestToken(Context::Background())
                                .RequestTokenRequest(Credentials("admin@example.com", "wrong"))
                                .Execute();
  EXPECT_FALSE(token);
  EXPECT_EQ(err.Error(), "401 Unauthorized");
  const auto* g = err.As<GenericOpenAPIError>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Body(), R"({"error":{"code":401,"message":"Invalid email or password"}})");
  EXPECT_EQ(resp->Body, g->Body());

  // Without a body nothing is sent.
  const auto before = server.ReadStats().requests;
  auto [t2, r2, e2] = c->TokensAPI.RequestToken(Context::Background()).Execute();
  EXPECT_EQ(e2.Error(), "requestTokenRequest is required and must be specified");
  EXPECT_EQ(e2.As<GenericOpenAPIError>(), nullptr);
  EXPECT_FALSE(r2);
  EXPECT_EQ(server.ReadStats().requests, before);
}

TEST(Tokens, RepliesThatDoNotDecode) {
  struct Case {
    std::string reply;
    bool token;
    std::string error;
  };
  const Case cases[] = {
      {CaptureServer::JSON("HTTP/1.1 200 OK", ""), false, ""},
      {CaptureServer::JSON("HTTP/1.1 200 OK", "null"), false, ""},
      {CaptureServer::JSON("HTTP/1.1 200 OK", R"({"token":"t"})"), true,
       "no value given for required property expires"},
      {CaptureServer::Reply("HTTP/1.1 200 OK", {{"Content-Type", "text/html"}}, "<html></html>"), false,
       "undefined response type"},
  };
  for (const auto& k : cases) {
    CaptureServer capture(k.reply);
    const auto c = ClientAt(capture.URL() + "/base/api");
    auto [token, resp,
          err] = c->TokensAPI.RequestToken(Context::Background()).RequestTokenRequest(Credentials("u", "p")).Execute();
    EXPECT_EQ(token != nullptr, k.token) << k.reply;
    EXPECT_EQ(err.Error(), k.error) << k.reply;
    if (err) {
      EXPECT_EQ(err.As<GenericOpenAPIError>()->Body(), resp->Body);
    }
    EXPECT_EQ(Parse(capture.Requests().at(0)).line, "POST /base/api/tokens HTTP/1.1");
  }

  CaptureServer extra(CaptureServer::JSON("HTTP/1.1 200 OK", R"({"expires":"e","token":"t","scope":["user"]})"));
  const auto c = ClientAt(extra.URL() + "/api");
  auto [token, resp,
        err] = c->TokensAPI.RequestToken(Context::Background()).RequestTokenRequest(Credentials("u", "p")).Execute();
  ASSERT_FALSE(err);
  EXPECT_EQ(token->AdditionalProperties.at("scope"), Value(Array{"user"}));
  EXPECT_EQ(GetToken(static_cast<const RefreshToken200Response*>(nullptr)), "");
}

}  // namespace
