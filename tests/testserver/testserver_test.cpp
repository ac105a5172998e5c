// The test server as its clients see it: tokens, bearer checks, health, stats.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/testserver/harness.h"

namespace {

using nlohmann::json;
using testsupport::LocalQuorvane;

httplib::Result PostToken(httplib::Client& c, const std::string& body) {
  return c.Post("/api/tokens", body, "application/json");
}

TEST(TestServer, IssuesTokensOnlyForKnownCredentials) {
  LocalQuorvane server;
  httplib::Client c("127.0.0.1", server.Port());
  const auto ok = PostToken(c, R"({"identity":"admin@example.com","secret":"test-password"})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  const auto reply = json::parse(ok->body);
  EXPECT_TRUE(reply["token"].is_string());
  EXPECT_TRUE(reply["expires"].is_string());

  struct Case {
    const char* body;
    int status;
  };
  for (const Case& bad : {Case{R"({"identity":"admin@example.com","secret":"wrong"})", 401},
                          Case{R"({"identity":"nobody@example.com","secret":"test-password"})", 401},
                          Case{R"({"identity":"admin@example.com"})", 400}, Case{"not json", 400}}) {
    const auto res = PostToken(c, bad.body);
    ASSERT_TRUE(res) << bad.body;
    EXPECT_EQ(res->status, bad.status) << bad.body;
    EXPECT_EQ(json::parse(res->body)["error"]["code"], bad.status) << bad.body;
  }
}

TEST(TestServer, ChecksTheBearerTokenAndServesTheVersion) {
  LocalQuorvane::Options options;
  options.version = "3.7.11";
  LocalQuorvane server(options);
  httplib::Client c("127.0.0.1", server.Port());
  const auto token = json::parse(
      PostToken(c, R"({"identity":"admin@example.com","secret":"test-password"})")->body)["token"].get<std::string>();

  for (const auto& headers : {httplib::Headers{}, httplib::Headers{{"Authorization", "Bearer nope"}}}) {
    const auto res = c.Get("/api/", headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
  }
  const auto res = c.Get("/api/", {{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body),
            json::parse(R"({"status":"OK","version":{"major":3,"minor":7,"revision":11}})"));
  EXPECT_EQ(c.Get("/api/nothing-here", {{"Authorization", "Bearer " + token}})->status, 404);

  // A renewed token works as well.
  const auto renewed = c.Get("/api/tokens", {{"Authorization", "Bearer " + token}});
  ASSERT_EQ(renewed->status, 200);
  const auto second = json::parse(renewed->body)["token"].get<std::string>();
  EXPECT_EQ(c.Get("/api/", {{"Authorization", "Bearer " + second}})->status, 200);
}

TEST(TestServer, ExpiredTokensAreRejected) {
  LocalQuorvane::Options options;
  options.extraArgs = {"--token-ttl", "0"};
  LocalQuorvane server(options);
  httplib::Client c("127.0.0.1", server.Port());
  const auto token = json::parse(
      PostToken(c, R"({"identity":"admin@example.com","secret":"test-password"})")->body)["token"].get<std::string>();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(c.Get("/api/", {{"Authorization", "Bearer " + token}})->status, 401);
}

TEST(TestServer, CountsRequestsAndConnections) {
  LocalQuorvane server;
  const auto before = server.ReadStats();
  {
    httplib::Client c("127.0.0.1", server.Port());
    c.set_keep_alive(true);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(c.Get("/api/")->status, 401);
  }
  const auto after = server.ReadStats();
  EXPECT_EQ(after.requests - before.requests, 5U);
  // One kept-alive connection for the five requests, one for the stats read.
  EXPECT_EQ(after.connections - before.connections, 2U);
}

}  // namespace
