// The test server as its clients see it: tokens, bearer checks, health,
// stats, planted faults; and as the person who starts it: usage and warnings.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

// Bad credentials and malformed requests are kept apart: a wrong secret and an unknown identity
// both get 401, while a missing secret and a body that is not JSON get 400.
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
                         PostToken(c, R"({"identity":"admin@example.com","secret":"test-password"})")->body)["token"]
                         .get<std::string>();

  // The first entry sends no Authorization header, the second a well-formed one with a token the
  // server never issued.
  for (const auto& headers : {httplib::Headers{}, httplib::Headers{{"Authorization", "Bearer nope"}}}) {
    const auto res = c.Get("/api/", headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
  }
  const auto res = c.Get("/api/", {{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The option "3.7.11" comes back split into the numbers 3, 7 and 11. Comparing parsed JSON
  // ignores member order and spacing, but an extra member would fail the test.
  EXPECT_EQ(json::parse(res->body), json::parse(R"({"status":"OK","version":{"major":3,"minor":7,"revision":11}})"));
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
                         PostToken(c, R"({"identity":"admin@example.com","secret":"test-password"})")->body)["token"]
                         .get<std::string>();
  // With a lifetime of 0 the token expires at the moment it is issued; the pause makes sure the
  // clock has moved past that moment before the token is used.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(c.Get("/api/", {{"Authorization", "Bearer " + token}})->status, 401);
}

// One request on a connection of its own, and every byte that comes back
// until the server closes it.
std::string Exchange(int port, const std::string& request) {
  // A raw socket, because an HTTP client would report a cut-off reply as an error instead of
  // handing over the bytes. A failed connect or send returns an empty string, which looks the same
  // to the caller as a dropped reply.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  // Each recv waits at most 10 seconds; on a timeout it returns -1, the loop ends and the bytes so
  // far are returned.
  const timeval wait{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char chunk[4096];
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) reply.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return reply;
}

// Planted faults answer instead of the request, or after it was executed:
// with a status, a raw body, half the reply, or no reply at all.
TEST(TestServer, FaultsAnswerBeforeOrAfterExecuting) {
  LocalQuorvane server;
  httplib::Client c("127.0.0.1", server.Port());
  const auto token = json::parse(
                         PostToken(c, R"({"identity":"admin@example.com","secret":"test-password"})")->body)["token"]
                         .get<std::string>();
  const std::string host =
      R"({"domain_names":["a.example"],"forward_scheme":"http","forward_host":"b","forward_port":80})";
  // Written out by hand for Exchange: Connection: close ends its read loop, and Content-Length is
  // taken from host so that the two stay in step.
  const std::string create = "POST /api/nginx/proxy-hosts HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                             token + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                             std::to_string(host.size()) + "\r\n\r\n" + host;
  // Counts the stored hosts with a GET. The planted faults match POST only, so counting does not
  // use one up.
  auto hosts = [&] {
    return json::parse(c.Get("/api/nginx/proxy-hosts", {{"Authorization", "Bearer " + token}})->body).size();
  };

  // head is the expected start of the reply and body its exact content. executed says whether the
  // host must exist afterwards, whatever the client was told.
  struct Case {
    json fault;
    bool executed;
    std::string head, body;  // "*": half of the created host
  };
  for (const Case& k : {
           Case{{{"status", 500}}, false, "HTTP/1.1 500 ", R"({"error":{"code":500,"message":"Injected failure"}})"},
           Case{{{"status", 500}, {"execute", true}},
                true,
                "HTTP/1.1 500 ",
                R"({"error":{"code":500,"message":"Injected failure"}})"},
           Case{{{"status", 201}, {"body", "{"}, {"execute", true}}, true, "HTTP/1.1 201 ", "{"},
           Case{{{"execute", true}, {"reply", "truncate"}}, true, "HTTP/1.1 201 Created\r\n", "*"},
           Case{{{"execute", true}, {"reply", "drop"}}, true, "", ""},
           Case{{{"reply", "drop"}}, false, "", ""},
       }) {
    json fault = k.fault;
    fault["method"] = "POST";
    fault["path"] = "/api/nginx/proxy-hosts";
    ASSERT_EQ(c.Post("/__test/fail", fault.dump(), "application/json")->status, 200);
    // Taken anew in each round, since executed cases leave their host behind: the truncate case
    // starts with 2 hosts, from the two executed cases before it.
    const size_t before = hosts();
    const std::string reply = Exchange(server.Port(), create);
    EXPECT_EQ(hosts(), before + (k.executed ? 1 : 0)) << fault;
    EXPECT_EQ(reply.rfind(k.head, 0), 0U) << fault << "\n" << reply;
    if (reply.empty()) continue;
    const size_t end = reply.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos) << reply;
    // Keeps the line break after the last header, so that each header line, the last included,
    // ends in one. Lower case makes the search independent of how the server spells header names.
    std::string head = reply.substr(0, end + 2);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const size_t length = head.find("\r\ncontent-length: ");
    ASSERT_NE(length, std::string::npos) << reply;
    EXPECT_EQ(head.find("\r\ncontent-length: ", length + 1), std::string::npos) << "one length: " << reply;
    // 18 is the length of the search text: 2 for the line break, 14 for the name, 2 for the colon
    // and space. stoul stops at the line break after the digits.
    const size_t declared = std::stoul(head.substr(length + 18));
    const std::string body = reply.substr(end + 4);
    if (k.body == "*") {
      // The truncated reply declares the full length but carries half of it, rounded down: 301
      // declared bytes would give 150.
      EXPECT_EQ(body.size(), declared / 2) << reply;
      // Ids count up from 1 and nothing is deleted here, so the new host has id before + 1, here
      // 3. Its stored JSON, dumped again, must begin with the bytes that arrived.
      EXPECT_EQ(body, json::parse(c.Get("/api/nginx/proxy-hosts/" + std::to_string(before + 1),
                                        {{"Authorization", "Bearer " + token}})
                                      ->body)
                          .dump()
                          .substr(0, declared / 2));
    } else {
      EXPECT_EQ(body, k.body);
      EXPECT_EQ(declared, body.size());
    }
  }
  // The faults are used up.
  EXPECT_EQ(Exchange(server.Port(), create).rfind("HTTP/1.1 201 ", 0), 0U);
}

TEST(TestServer, CountsRequestsAndConnections) {
  LocalQuorvane server;
  // This read's own connection is already counted in its result, and neither read adds to
  // requests, as its path lies under /__test/.
  const auto before = server.ReadStats();
  {
    // The block closes the client's connection before the second read. A 401 counts as a request
    // like any other.
    httplib::Client c("127.0.0.1", server.Port());
    c.set_keep_alive(true);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(c.Get("/api/")->status, 401);
  }
  const auto after = server.ReadStats();
  EXPECT_EQ(after.requests - before.requests, 5U);
  // One kept-alive connection for the five requests, one for the stats read.
  EXPECT_EQ(after.connections - before.connections, 2U);
}

// --help prints every option and exits 0; a mistake prints the same usage on
// standard error and exits 2.
TEST(TestServer, HelpNamesEveryOption) {
  const auto env = testsupport::Environment::Inherit().Unset("QUORVANE_TESTSERVER_USERS");
  const auto help = testsupport::Run({LocalQuorvane::Program(), "--help"}, env, {}, std::chrono::seconds(20));
  EXPECT_EQ(help.exit_code, 0) << help.err;
  EXPECT_EQ(help.out.rfind("usage: quorvane-testserver ", 0), 0U) << help.out;
  for (const char* option : {"--port N", "--user EMAIL:PASSWORD", "--version X.Y.Z", "--token-ttl SECONDS", "--help",
                             "QUORVANE_TESTSERVER_USERS"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " not in:\n" << help.out;
  }

  // The usage text from the first run is reused, so the error output must be one line naming the
  // argument followed by exactly the same text.
  const auto wrong = testsupport::Run({LocalQuorvane::Program(), "--nonsense"}, env, {}, std::chrono::seconds(20));
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_EQ(wrong.err, "quorvane-testserver: unknown argument --nonsense\n" + help.out);
}

// Without any user the server still starts, and says that nobody can log in;
// with one it says nothing.
TEST(TestServer, StartWithoutUsersWarns) {
  // A variable left over from the shell would supply users and suppress the warning that the first
  // round expects.
  const auto env = testsupport::Environment::Inherit().Unset("QUORVANE_TESTSERVER_USERS");
  for (const bool withUser : {false, true}) {
    std::vector<std::string> argv{LocalQuorvane::Program(), "--port", "0"};
    if (withUser) argv.insert(argv.end(), {"--user", "a@example.com:pw"});
    testsupport::Process server(argv, env);
    const auto line = server.ReadLine(std::chrono::seconds(20));
    ASSERT_TRUE(line && line->rfind("listening on http://127.0.0.1:", 0) == 0) << server.DrainStderr();
    const std::string err = server.DrainStderr();
    if (withUser) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, "quorvane-testserver: no user given (--user or QUORVANE_TESTSERVER_USERS): nobody can log in\n");
    }
  }
}

}  // namespace
