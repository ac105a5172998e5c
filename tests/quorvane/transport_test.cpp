// What goes on the wire: exact request headers and bodies, status texts,
// connection reuse and resends, concurrency, proxies, TLS verification and
// the authorities trusted.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "quorvane/client.h"
#include "quorvane/internal/proxy.h"
#include "quorvane/internal/trust.h"
#include "tests/quorvane/capture.h"
#include "tests/support/process.h"
#include "tests/testserver/harness.h"
#include "tests/testserver/tls_front.h"

namespace {

using namespace quorvane;
using namespace quorvane::internal;
using quorvane_test::CaptureServer;
using quorvane_test::ClientAt;
using quorvane_test::HeaderNames;
using quorvane_test::HeaderValue;
using quorvane_test::Parse;

Context WithToken(const std::string& token) { return Context::Background().WithValue(ContextAccessToken, token); }

const std::string kHealth = R"({"status":"OK","version":{"major":2,"minor":12,"revision":3}})";
const std::string kToken = R"({"expires":"2030-01-01T00:00:00.000Z","token":"t0k"})";

TEST(Wire, RequestsCarryExactlyTheirHeaders) {
  CaptureServer server([](const std::string& raw) {
    return CaptureServer::JSON("HTTP/1.1 200 OK",
                               Parse(raw).line.find("/tokens") != std::string::npos ? kToken : kHealth);
  });
  const auto c = ClientAt(server.URL() + "/api");
  RequestTokenRequest body;
  body.SetIdentity("admin@example.com");
  body.SetSecret(std::string(3000, 'p'));  // large enough for a client to ask for 100-continue
  ASSERT_FALSE(c->TokensAPI.RequestToken(Context::Background()).RequestTokenRequest(body).Execute().err);
  ASSERT_FALSE(c->PublicAPI.Health(WithToken("t0k")).Execute().err);
  ASSERT_FALSE(c->PublicAPI.Schema(WithToken("")).Execute().err);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3U);
  const auto token = Parse(requests[0]);
  EXPECT_EQ(token.line, "POST /api/tokens HTTP/1.1");
  EXPECT_EQ(HeaderNames(token),
            (std::vector<std::string>{"accept", "content-length", "content-type", "host", "user-agent"}));
  EXPECT_EQ(HeaderValue(token, "Content-Type"), "application/json");
  EXPECT_EQ(HeaderValue(token, "Accept"), "application/json");
  EXPECT_EQ(HeaderValue(token, "User-Agent"), "OpenAPI-Generator/1.0.0/cpp");
  EXPECT_EQ(HeaderValue(token, "Host"), "127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_EQ(token.body, R"({"identity":"admin@example.com","secret":")" + std::string(3000, 'p') + "\"}\n");
  EXPECT_EQ(HeaderValue(token, "Content-Length"), std::to_string(token.body.size()));

  const auto health = Parse(requests[1]);
  EXPECT_EQ(health.line, "GET /api/ HTTP/1.1");
  EXPECT_EQ(HeaderNames(health), (std::vector<std::string>{"accept", "authorization", "host", "user-agent"}));
  EXPECT_EQ(HeaderValue(health, "Authorization"), "Bearer t0k");

  const auto schema = Parse(requests[2]);
  EXPECT_EQ(schema.line, "GET /api/schema HTTP/1.1");
  EXPECT_EQ(HeaderNames(schema), (std::vector<std::string>{"authorization", "host", "user-agent"}));
}

// The status text of a reply with the given status line, as the error and
// as the reply's Status; the reply's body and headers must arrive too.
void ExpectStatusText(const std::string& statusLine, const std::string& text) {
  CaptureServer server(CaptureServer::JSON(statusLine, R"({"error":"x"})"));
  const auto c = ClientAt(server.URL() + "/api");
  auto [health, resp, err] = c->PublicAPI.Health(Context::Background()).Execute();
  EXPECT_FALSE(health);
  EXPECT_EQ(err.Error(), text) << statusLine;
  ASSERT_TRUE(resp);
  EXPECT_EQ(resp->Status, text);
  EXPECT_EQ(resp->Body, R"({"error":"x"})");
  EXPECT_EQ(resp->Header.Get("content-type"), "application/json; charset=utf-8");
}

TEST(Wire, StatusTextIsTheCodeAndReasonPhrase) {
  ExpectStatusText("HTTP/1.1 404 Not Found", "404 Not Found");
  ExpectStatusText("HTTP/1.1 418 Out Of Coffee", "418 Out Of Coffee");
  ExpectStatusText("HTTP/1.1 404 not found", "404 not found");
  ExpectStatusText("HTTP/1.0 503 Service Unavailable", "503 Service Unavailable");
}

// Deliberate: an HTTP/1.x status line without a reason phrase reads as over
// HTTP/2, which has none: the standard phrase of its code (none for a code
// without one), trailing blanks dropped. A 404 is "404 Not Found" however the
// server spelt it.
TEST(Wire, StatusLineWithoutReasonPhraseGetsTheStandardOne) {
  ExpectStatusText("HTTP/1.1 404", "404 Not Found");
  ExpectStatusText("HTTP/1.1 404 ", "404 Not Found");
  ExpectStatusText("HTTP/1.1 401  ", "401 Unauthorized");
  ExpectStatusText("HTTP/1.1 404 Not Found  ", "404 Not Found");
  ExpectStatusText("HTTP/1.1 599", "599 ");
}

TEST(Wire, RedirectsAreFollowed) {
  CaptureServer server([](const std::string& raw) {
    if (Parse(raw).line.find("/old/") != std::string::npos) {
      return CaptureServer::Reply("HTTP/1.1 307 Temporary Redirect", {{"Location", "/api/"}});
    }
    return CaptureServer::JSON("HTTP/1.1 200 OK", kHealth);
  });
  const auto c = ClientAt(server.URL() + "/old");
  auto [health, resp, err] = c->PublicAPI.Health(Context::Background()).Execute();
  ASSERT_FALSE(err) << err.Error();
  EXPECT_EQ(health->GetStatus(), "OK");
  EXPECT_EQ(server.Requests().size(), 2U);
}

TEST(Wire, DebugLogLeavesCredentialsOut) {
  CaptureServer server([](const std::string& raw) {
    return CaptureServer::JSON("HTTP/1.1 200 OK",
                               Parse(raw).line.find("/tokens") != std::string::npos ? kToken : kHealth);
  });
  auto cfg = NewConfiguration();
  const std::string hostPort = server.URL().substr(std::string("http://").size());
  cfg->Servers[0].URL = "http://admin:url-password@" + hostPort + "/api";
  cfg->Debug = true;
  const auto c = NewAPIClient(cfg);
  std::ostringstream log;
  auto* saved = std::clog.rdbuf(log.rdbuf());
  RequestTokenRequest body;
  body.SetIdentity("admin@example.com");
  body.SetSecret("s3cret-password");
  const auto token = c->TokensAPI.RequestToken(Context::Background()).RequestTokenRequest(body).Execute();
  const auto health = c->PublicAPI.Health(WithToken("t0k")).Execute();
  std::clog.rdbuf(saved);
  ASSERT_FALSE(token.err);
  ASSERT_FALSE(health.err);
  const std::string text = log.str();
  EXPECT_NE(text.find("POST http://admin:xxxxx@" + hostPort + "/api/tokens HTTP/1.1"), std::string::npos) << text;
  EXPECT_EQ(text.find("url-password"), std::string::npos) << text;
  EXPECT_NE(text.find("Authorization: ***"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("status":"OK")"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cret-password"), std::string::npos) << text;
  EXPECT_EQ(text.find("t0k"), std::string::npos) << text;
}

TEST(Transport, ConnectionsAreReused) {
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", kHealth));
  const auto c = ClientAt(server.URL() + "/api");
  for (int i = 0; i < 25; ++i) ASSERT_FALSE(c->PublicAPI.Health(Context::Background()).Execute().err);
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_EQ(server.Requests().size(), 25U);
}

TEST(Transport, ConcurrentCallsShareOneClient) {
  testsupport::LocalQuorvane quorvane;
  const auto c = ClientAt(quorvane.URL() + "/api");
  RequestTokenRequest body;
  body.SetIdentity("admin@example.com");
  body.SetSecret("test-password");
  auto [token, resp, err] = c->TokensAPI.RequestToken(Context::Background()).RequestTokenRequest(body).Execute();
  ASSERT_FALSE(err) << err.Error();
  const Context auth = WithToken(token->GetToken());
  const auto before = quorvane.ReadStats();

  constexpr int kThreads = 16, kCalls = 25;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i) {
        auto [health, r, e] = c->PublicAPI.Health(auth).Execute();
        if (e || !health || health->GetVersion().GetMinor() != 12) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  const auto after = quorvane.ReadStats();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(after.requests - before.requests, static_cast<std::uint64_t>(kThreads * kCalls));
  // One connection per concurrent caller at most (and one for reading the stats).
  EXPECT_LE(after.connections - before.connections, static_cast<std::uint64_t>(kThreads + 1));
}

TEST(Transport, FailuresArePlainErrorsWithoutAReply) {
  struct Case {
    std::string base;
    std::string prefix;
  };
  const Case cases[] = {
      {"http://127.0.0.1:1/api", R"(Get "http://127.0.0.1:1/api/": )"},
      // The password of the URL is not repeated.
      {"http://admin:s3cret@127.0.0.1:1/api", R"(Get "http://admin:xxxxx@127.0.0.1:1/api/": )"},
      {"api", R"(Get "api/": unsupported protocol scheme "")"},
      {"ftp://127.0.0.1/api", R"(Get "ftp://127.0.0.1/api/": unsupported protocol scheme "ftp")"},
  };
  for (const auto& k : cases) {
    const auto c = ClientAt(k.base);
    auto [health, resp, err] = c->PublicAPI.Health(Context::Background()).Execute();
    EXPECT_FALSE(resp);
    EXPECT_EQ(err.Error().rfind(k.prefix, 0), 0U) << err.Error();
    EXPECT_EQ(err.As<GenericOpenAPIError>(), nullptr);
  }

  // A header that would split the request is refused before sending.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", kHealth));
  const auto c = ClientAt(server.URL() + "/api");
  auto [health, resp, err] = c->PublicAPI.Health(WithToken("a\r\nX-Injected: 1")).Execute();
  EXPECT_EQ(err.Error(),
            "Get \"" + server.URL() + "/api/\": net/http: invalid header field value for \"Authorization\"");
  EXPECT_TRUE(server.Requests().empty());
}

TEST(Transport, CertificatesAreVerified) {
  testsupport::TempDir dir;
  const auto cert = dir.Path() / "cert.pem", key = dir.Path() / "key.pem";
  const auto gen = testsupport::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                     "/CN=127.0.0.1", "-keyout", key.string(), "-out", cert.string()},
                                    testsupport::Environment::Inherit());
  ASSERT_EQ(gen.exit_code, 0) << gen.err;
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  tls.Get("/api/",
          [](const httplib::Request&, httplib::Response& res) { res.set_content(kHealth, "application/json"); });
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  const auto c = ClientAt("https://127.0.0.1:" + std::to_string(port) + "/api");
  auto [health, resp, err] = c->PublicAPI.Health(Context::Background()).Execute();
  tls.stop();
  serving.join();
  EXPECT_FALSE(resp);
  EXPECT_NE(err.Error().find("certificate"), std::string::npos) << err.Error();
}

HTTPRequest Request(const std::string& method, const std::string& url) {
  HTTPRequest request{method, ParseURL(url).first, Header(), std::nullopt, Context::Background()};
  if (method == "POST" || method == "PUT") request.Body = "{}";
  return request;
}

// The server executed the request on a reused connection, which then died
// without a reply. Only reads go out again, on a fresh connection.
TEST(Transport, OnlyReadsAreResentWhenAReusedConnectionDies) {
  struct Case {
    std::string method, op;
    bool resent;
  };
  for (const Case& k : {Case{"GET", "Get", true}, Case{"HEAD", "Head", true}, Case{"POST", "Post", false},
                        Case{"PUT", "Put", false}, Case{"DELETE", "Delete", false}}) {
    std::atomic<int> seen{0};
    CaptureServer server([&seen](const std::string&) {
      return ++seen == 2 ? std::string() : CaptureServer::JSON("HTTP/1.1 200 OK", "true");
    });
    const std::string url = server.URL() + "/api/nginx/proxy-hosts";
    const auto client = NewDefaultHTTPClient();
    ASSERT_FALSE(client->Do(Request("GET", url)).second) << "opens the connection";
    auto [response, err] = client->Do(Request(k.method, url));
    const auto requests = server.Requests();
    ASSERT_GE(requests.size(), 2U);
    EXPECT_EQ(Parse(requests[1]).line, k.method + " /api/nginx/proxy-hosts HTTP/1.1");
    if (k.resent) {
      EXPECT_FALSE(err) << k.method << ": " << err.Error();
      EXPECT_EQ(requests.size(), 3U) << k.method;
      EXPECT_EQ(server.Connections(), 2) << k.method;
      continue;
    }
    EXPECT_FALSE(response) << k.method;
    EXPECT_EQ(err.Error(), k.op + " \"" + url + "\": Empty reply from server");
    EXPECT_EQ(requests.size(), 2U) << k.method << " was sent twice";
    // The client goes on with a fresh connection.
    ASSERT_FALSE(client->Do(Request(k.method, url)).second) << k.method;
    EXPECT_EQ(server.Requests().size(), 3U);
  }
}

// A redirect is an answer: the request follows it, a POST included.
TEST(Transport, RedirectedWritesFollowTheLocation) {
  CaptureServer server([](const std::string& raw) {
    if (Parse(raw).line.find("/old/") != std::string::npos) {
      return CaptureServer::Reply("HTTP/1.1 307 Temporary Redirect", {{"Location", "/api/new"}});
    }
    return CaptureServer::JSON("HTTP/1.1 201 Created", "{}");
  });
  const auto client = NewDefaultHTTPClient();
  ASSERT_FALSE(client->Do(Request("GET", server.URL() + "/api/new")).second);
  auto [response, err] = client->Do(Request("POST", server.URL() + "/old/"));
  ASSERT_FALSE(err) << err.Error();
  EXPECT_EQ(response->StatusCode, 201);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_EQ(Parse(requests[2]).line, "POST /api/new HTTP/1.1");
  EXPECT_EQ(Parse(requests[2]).body, "{}");
}

// Credentials go only to the origin of the request: a redirect elsewhere
// fails with an error that names its target, and nothing reaches the other
// server. Within the origin a redirect is followed as the next test shows.
TEST(Transport, RedirectsStayWithinTheOrigin) {
  CaptureServer other(CaptureServer::JSON("HTTP/1.1 200 OK", "{}"));
  struct Case {
    std::string method;
    std::string status;    // of the reply to /from
    std::string location;  // "{self}" and "{other}" stand for the servers' URLs
    std::string followed;  // the request line that follows; empty: none
    std::string error;     // after "<Method> \"<self>/from\": "; empty: none
  };
  const std::string leaves = " refused: it leaves \"{self}\"";
  const Case cases[] = {
      {"POST", "307 Temporary Redirect", "{other}/api/tokens", "", "redirect to \"{other}/api/tokens\"" + leaves},
      {"POST", "308 Permanent Redirect", "{other}/to", "", "redirect to \"{other}/to\"" + leaves},
      {"GET", "302 Found", "{other}/to", "", "redirect to \"{other}/to\"" + leaves},
      {"PUT", "303 See Other", "//localhost:{port}/to", "", "redirect to \"http://localhost:{port}/to\"" + leaves},
      {"POST", "307 Temporary Redirect", "ftp://127.0.0.1:{port}/to", "",
       "redirect to \"ftp://127.0.0.1:{port}/to\"" + leaves},
      {"POST", "307 Temporary Redirect", "/a%zz", "",
       "failed to parse Location header \"/a%zz\": parse \"/a%zz\": invalid URL escape \"%zz\""},
      {"POST", "307 Temporary Redirect", "/to", "POST /to HTTP/1.1", ""},
      {"PUT", "308 Permanent Redirect", "to?x=1", "PUT /to?x=1 HTTP/1.1", ""},
      {"POST", "301 Moved Permanently", "{self}/to", "",
       "redirect to \"{self}/to\" refused: 301 Moved Permanently would send the POST again as a GET without its body"},
      {"PUT", "303 See Other", "/to", "GET /to HTTP/1.1", ""},
      {"DELETE", "302 Found", "/to", "",
       "redirect to \"{self}/to\" refused: 302 Found would send the DELETE again as a GET"},
      {"HEAD", "301 Moved Permanently", "/to", "HEAD /to HTTP/1.1", ""},
      {"POST", "307 Temporary Redirect", "", "", ""},  // no Location: the reply itself
  };
  const auto expand = [&other](std::string text, const std::string& self, int port) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"{self}", self},
                                   std::pair<std::string, std::string>{"{other}", other.URL()},
                                   std::pair<std::string, std::string>{"{port}", std::to_string(port)}}) {
      for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    }
    return text;
  };
  const auto client = NewDefaultHTTPClient();
  for (const Case& k : cases) {
    std::string location;
    CaptureServer self([&location, &k](const std::string& raw) {
      if (Parse(raw).line.find(" /from ") == std::string::npos) return CaptureServer::JSON("HTTP/1.1 200 OK", "{}");
      return location.empty() ? CaptureServer::Reply("HTTP/1.1 " + k.status)
                              : CaptureServer::Reply("HTTP/1.1 " + k.status, {{"Location", location}});
    });
    location = expand(k.location, self.URL(), self.Port());
    HTTPRequest request = Request(k.method, self.URL() + "/from");
    request.Header.Set("Authorization", "Bearer t0k");
    request.Header.Set("Content-Type", "application/json");
    auto [response, err] = client->Do(request);
    const std::string what = k.method + " " + k.status + " " + k.location;
    const auto requests = self.Requests();
    EXPECT_TRUE(other.Requests().empty()) << what;
    if (!k.error.empty()) {
      std::string op = k.method;
      std::transform(op.begin() + 1, op.end(), op.begin() + 1, [](unsigned char c) { return std::tolower(c); });
      EXPECT_EQ(err.Error(), op + " \"" + self.URL() + "/from\": " + expand(k.error, self.URL(), self.Port())) << what;
      EXPECT_FALSE(response) << what;
      EXPECT_EQ(requests.size(), 1U) << what;
      continue;
    }
    ASSERT_FALSE(err) << what << ": " << err.Error();
    if (k.followed.empty()) {
      EXPECT_EQ(response->StatusCode, 307) << what;
      EXPECT_EQ(requests.size(), 1U) << what;
      continue;
    }
    EXPECT_EQ(response->StatusCode, 200) << what;
    ASSERT_EQ(requests.size(), 2U) << what;
    const auto followed = Parse(requests[1]);
    EXPECT_EQ(followed.line, k.followed) << what;
    EXPECT_EQ(HeaderValue(followed, "Authorization"), "Bearer t0k") << what;
    const bool resent = k.status.rfind("307", 0) == 0 || k.status.rfind("308", 0) == 0;
    EXPECT_EQ(followed.body, resent ? Parse(requests[0]).body : "") << what;
    EXPECT_EQ(HeaderValue(followed, "Content-Length"), resent ? std::to_string(followed.body.size()) : "<none>")
        << what;
  }

  // A redirect that leads back to itself ends after ten.
  CaptureServer loop(CaptureServer::Reply("HTTP/1.1 302 Found", {{"Location", "/again"}}));
  auto [response, err] = client->Do(Request("GET", loop.URL() + "/again"));
  EXPECT_EQ(err.Error(), "Get \"" + loop.URL() + "/again\": stopped after 10 redirects");
  EXPECT_EQ(loop.Requests().size(), 11U);
}

// What follows a redirect within the origin, by method and status. 307 and
// 308 send the request again with its body; 303 (see other) follows as a GET
// without the body, a HEAD staying a HEAD, and so do 301 and 302 for a GET or
// HEAD. Any other request answered 301 or 302 fails and nothing more is sent:
// it would reach the target as a GET, without its body, and the GET's reply
// would pass for the write's.
TEST(Transport, RedirectsByMethodAndStatus) {
  CaptureServer server([](const std::string& raw) {
    const std::string line = Parse(raw).line;  // "PUT /from/302 HTTP/1.1"
    const size_t at = line.find(" /from/");
    if (at == std::string::npos) return CaptureServer::JSON("HTTP/1.1 200 OK", "{}");
    const int code = std::stoi(line.substr(at + 7, 3));
    return CaptureServer::Reply("HTTP/1.1 " + std::to_string(code) + " " + StatusText(code), {{"Location", "/to"}});
  });
  const std::array statuses{301, 302, 303, 307, 308};
  struct Row {
    std::string method;
    std::array<std::string, 5> followed;  // the method that follows each of `statuses`; empty: refused
  };
  const Row rows[] = {
      {"GET", {"GET", "GET", "GET", "GET", "GET"}},        // a read follows every one
      {"HEAD", {"HEAD", "HEAD", "HEAD", "HEAD", "HEAD"}},  // as itself
      {"POST", {"", "", "GET", "POST", "POST"}},           // a write: 301 and 302 refused
      {"PUT", {"", "", "GET", "PUT", "PUT"}},              // with a body
      {"DELETE", {"", "", "GET", "DELETE", "DELETE"}},     // without one
      {"PATCH", {"", "", "GET", "PATCH", "PATCH"}},        // any method but GET and HEAD
  };
  const auto client = NewDefaultHTTPClient();
  size_t seen = 0;
  for (const Row& row : rows) {
    for (size_t i = 0; i < statuses.size(); ++i) {
      const int code = statuses.at(i);
      const std::string& followed = row.followed.at(i);
      const std::string what = row.method + " " + std::to_string(code);
      HTTPRequest request = Request(row.method, server.URL() + "/from/" + std::to_string(code));
      if (row.method == "PATCH") request.Body = R"({"a":1})";
      auto [response, err] = client->Do(request);
      const auto requests = server.Requests();
      const std::vector<std::string> sent(requests.begin() + static_cast<std::ptrdiff_t>(seen), requests.end());
      seen = requests.size();
      if (followed.empty()) {
        std::string op = row.method;
        std::transform(op.begin() + 1, op.end(), op.begin() + 1, [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(err.Error(), op + " \"" + server.URL() + "/from/" + std::to_string(code) + "\": redirect to \"" +
                                   server.URL() + "/to\" refused: " + std::to_string(code) + " " + StatusText(code) +
                                   " would send the " + row.method + " again as a GET" +
                                   (request.Body ? " without its body" : ""))
            << what;
        EXPECT_FALSE(response) << what;
        EXPECT_EQ(sent.size(), 1U) << what;
        continue;
      }
      ASSERT_FALSE(err) << what << ": " << err.Error();
      EXPECT_EQ(response->StatusCode, 200) << what;
      ASSERT_EQ(sent.size(), 2U) << what;
      const auto next = Parse(sent[1]);
      EXPECT_EQ(next.line, followed + " /to HTTP/1.1") << what;
      EXPECT_EQ(next.body, followed == row.method ? Parse(sent[0]).body : "") << what;
    }
  }
}

// http may become https on the same host; https never becomes http.
TEST(Transport, RedirectsUpgradeToHTTPSButNeverDowngrade) {
  testsupport::TempDir dir;
  const auto certs = testsupport::MakeTestCertificates(dir);
  setenv("SSL_CERT_FILE", certs.authority.c_str(), 1);
  std::string location;
  CaptureServer plain([&location](const std::string& raw) {
    if (Parse(raw).line.find(" /from ") == std::string::npos) return CaptureServer::JSON("HTTP/1.1 201 Created", "{}");
    return CaptureServer::Reply("HTTP/1.1 307 Temporary Redirect", {{"Location", location}});
  });
  const testsupport::TlsFront tls(certs, plain.Port());
  const auto client = NewDefaultHTTPClient();
  unsetenv("SSL_CERT_FILE");

  HTTPRequest request = Request("POST", plain.URL() + "/from");
  request.Header.Set("Authorization", "Bearer t0k");
  location = tls.URL() + "/to";
  auto [response, err] = client->Do(request);
  ASSERT_FALSE(err) << err.Error();
  EXPECT_EQ(response->StatusCode, 201);
  ASSERT_EQ(plain.Requests().size(), 2U);
  const auto upgraded = Parse(plain.Requests()[1]);
  EXPECT_EQ(upgraded.line, "POST /to HTTP/1.1") << "through the https front";
  EXPECT_EQ(HeaderValue(upgraded, "Authorization"), "Bearer t0k");
  EXPECT_EQ(upgraded.body, "{}");

  request.URL = ParseURL(tls.URL() + "/from").first;
  location = plain.URL() + "/to";
  std::tie(response, err) = client->Do(request);
  EXPECT_EQ(err.Error(),
            "Post \"" + tls.URL() + "/from\": redirect to \"" + plain.URL() + "/to\" refused: from https to http");
  EXPECT_EQ(plain.Requests().size(), 3U) << "only the redirected request";
}

// SSL_CERT_FILE replaces the system's bundle and SSL_CERT_DIR its
// directories, read whole; without them a private authority is not trusted.
TEST(Transport, PrivateAuthoritiesAreTrustedThroughTheEnvironment) {
  testsupport::TempDir dir, otherDir, authorities, empty;
  const auto certs = testsupport::MakeTestCertificates(dir);
  std::filesystem::copy_file(certs.authority, authorities.Path() / "company-authority.crt");
  httplib::SSLServer tls(certs.cert.c_str(), certs.key.c_str());
  tls.Get("/api/",
          [](const httplib::Request&, httplib::Response& res) { res.set_content(kHealth, "application/json"); });
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });

  struct Case {
    const char *file, *dirs;
    std::string refused;  // a part of the error; empty when trusted
  };
  const std::string authority = certs.authority.string();
  const std::string other = testsupport::MakeTestCertificates(otherDir).authority.string();
  const std::string both = "/nonexistent:" + authorities.Path().string(), none = empty.Path().string();
  const std::string unverified = "SSL certificate problem: unable to get local issuer certificate";
  for (const Case& k : {Case{nullptr, nullptr, unverified}, Case{authority.c_str(), nullptr, ""},
                        Case{other.c_str(), nullptr, unverified}, Case{nullptr, both.c_str(), ""},
                        Case{nullptr, none.c_str(), unverified}, Case{authority.c_str(), none.c_str(), ""},
                        // Nothing to trust at all.
                        Case{"/nonexistent", none.c_str(),
                             "no certificate authority to trust: no certificate in /nonexistent, " + none}}) {
    k.file ? setenv("SSL_CERT_FILE", k.file, 1) : unsetenv("SSL_CERT_FILE");
    k.dirs ? setenv("SSL_CERT_DIR", k.dirs, 1) : unsetenv("SSL_CERT_DIR");
    const auto c = ClientAt("https://127.0.0.1:" + std::to_string(port) + "/api");
    auto [health, resp, err] = c->PublicAPI.Health(Context::Background()).Execute();
    const std::string what = std::string(k.file ? k.file : "-") + " / " + (k.dirs ? k.dirs : "-");
    if (k.refused.empty()) {
      EXPECT_FALSE(err) << what << ": " << err.Error();
    } else {
      EXPECT_NE(err.Error().find(k.refused), std::string::npos) << what << ": " << err.Error();
    }
  }
  unsetenv("SSL_CERT_FILE");
  unsetenv("SSL_CERT_DIR");
  tls.stop();
  serving.join();
}

// A plain http request redirected to https: the authorities are read for
// the redirected connection, though the first request needed none.
TEST(Transport, ARedirectToHttpsIsVerifiedWithTheAuthorities) {
  testsupport::TempDir dir;
  const auto certs = testsupport::MakeTestCertificates(dir);
  httplib::SSLServer tls(certs.cert.c_str(), certs.key.c_str());
  tls.Get("/api/",
          [](const httplib::Request&, httplib::Response& res) { res.set_content(kHealth, "application/json"); });
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  const std::string target = "https://127.0.0.1:" + std::to_string(port) + "/api/";
  CaptureServer plain(CaptureServer::Reply("HTTP/1.1 302 Found", {{"Location", target}}));

  setenv("SSL_CERT_FILE", certs.authority.c_str(), 1);
  unsetenv("SSL_CERT_DIR");
  auto client = NewDefaultHTTPClient();
  HTTPRequest request{"GET", ParseURL(plain.URL() + "/api/").first, Header(), std::nullopt, Context::Background()};
  auto [response, err] = client->Do(request);
  unsetenv("SSL_CERT_FILE");
  client.reset();  // closes the kept connection, which the server would wait for
  tls.stop();
  serving.join();
  ASSERT_FALSE(err) << err.Error();
  EXPECT_EQ(response->StatusCode, 200);
  EXPECT_EQ(response->Body, kHealth);
}

// The client's file of authorities, found among the process's files.
std::vector<std::string> TrustFiles() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind("/memfd:quorvane-trusted-authorities", 0) == 0) out.push_back(entry.path().string());
  }
  return out;
}

// libcurl parses the authorities once for every connection of the client:
// emptied after the first connection, the file is not read again by new
// connections from other handles.
TEST(Transport, TheAuthoritiesAreParsedOnceForEveryConnection) {
  testsupport::TempDir dir;
  const auto certs = testsupport::MakeTestCertificates(dir);
  httplib::SSLServer tls(certs.cert.c_str(), certs.key.c_str());
  tls.set_keep_alive_max_count(1);  // a connection per request
  std::mutex mu;
  std::condition_variable arrived;
  int inside = 0, together = 1;
  tls.Get("/api/", [&](const httplib::Request&, httplib::Response& res) {
    // Each reply waits until `together` requests are in, so that they need
    // as many handles.
    std::unique_lock lock(mu);
    ++inside;
    arrived.notify_all();
    arrived.wait_for(lock, std::chrono::seconds(5), [&] { return inside >= together; });
    res.set_content(kHealth, "application/json");
  });
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/api/";

  setenv("SSL_CERT_FILE", certs.authority.c_str(), 1);
  unsetenv("SSL_CERT_DIR");
  const auto client = NewDefaultHTTPClient();
  unsetenv("SSL_CERT_FILE");
  const auto get = [&] {
    return client->Do(HTTPRequest{"GET", ParseURL(url).first, Header(), std::nullopt, Context::Background()});
  };
  const auto first = get();
  ASSERT_FALSE(first.second) << first.second.Error();
  const auto files = TrustFiles();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) std::ofstream(file, std::ios::trunc).flush();

  {
    std::lock_guard lock(mu);
    inside = 0;
    together = 3;
  }
  std::vector<std::string> errors(3);
  std::vector<std::thread> callers;
  callers.reserve(errors.size());
  for (auto& e : errors) callers.emplace_back([&] { e = get().second.Error(); });
  for (auto& t : callers) t.join();
  tls.stop();
  serving.join();
  for (const auto& e : errors) EXPECT_EQ(e, "");
}

TEST(Trust, TheBundleAndEveryFileOfTheDirectoriesEachCertificateOnce) {
  const std::string a = "-----BEGIN CERTIFICATE-----\nAAAA\nAAAA\n-----END CERTIFICATE-----";
  const std::string b = "-----BEGIN CERTIFICATE-----\nBBBB\n-----END CERTIFICATE-----";
  const std::string c = "-----BEGIN CERTIFICATE-----\nCCCC\n-----END CERTIFICATE-----";
  testsupport::TempDir one, two;
  one.Write("bundle.pem", "# the bundle\n" + a);
  one.Write("key.pem", "-----BEGIN PRIVATE KEY-----\nKKKK\n-----END PRIVATE KEY-----\n");
  two.Write("z.crt", c);  // no line end: the next certificate starts on a line of its own
  two.Write("b.pem", "text " + b + " text");
  // The same certificates again: a hashed name beside its file, the bundle
  // itself, and a copy with other line ends.
  std::filesystem::create_symlink(two.Path() / "b.pem", two.Path() / "1a2b3c4d.0");
  std::filesystem::create_symlink(one.Path() / "bundle.pem", two.Path() / "ca-bundle.crt");
  two.Write("a-copy.pem", "-----BEGIN CERTIFICATE-----\r\nAAAAAAAA\r\n-----END CERTIFICATE-----\r\n");
  std::filesystem::create_directory(two.Path() / "sub");

  const std::string bundle = (one.Path() / "bundle.pem").string();
  EXPECT_EQ(TrustedCertificates({bundle, {"/nonexistent", two.Path().string()}}), a + "\n" + b + "\n" + c + "\n")
      << "the bundle, then the files in name order";
  EXPECT_EQ(TrustedCertificates({(two.Path() / "z.crt").string(), {one.Path().string()}}), c + "\n" + a + "\n");
  EXPECT_EQ(TrustedCertificates({"/nonexistent", {}}), "");

  unsetenv("SSL_CERT_FILE");
  unsetenv("SSL_CERT_DIR");
  const TrustConfig defaults = TrustConfig::FromEnvironment("/default.pem", "/default/certs");
  EXPECT_EQ(defaults.CertFile, "/default.pem");
  EXPECT_EQ(defaults.CertDirs, (std::vector<std::string>{"/default/certs"}));
  setenv("SSL_CERT_FILE", "/etc/company.pem", 1);
  setenv("SSL_CERT_DIR", "/a::/b:", 1);
  const TrustConfig env = TrustConfig::FromEnvironment("/default.pem", "/default/certs");
  unsetenv("SSL_CERT_FILE");
  unsetenv("SSL_CERT_DIR");
  EXPECT_EQ(env.CertFile, "/etc/company.pem");
  EXPECT_EQ(env.CertDirs, (std::vector<std::string>{"/a", "/b"}));
}

TEST(Proxy, EnvironmentProxyIsUsedExceptForLoopbackAndNoProxy) {
  CaptureServer proxy(CaptureServer::JSON("HTTP/1.1 200 OK", kHealth));
  setenv("HTTP_PROXY", proxy.URL().c_str(), 1);
  unsetenv("NO_PROXY");
  unsetenv("no_proxy");
  {
    const auto c = ClientAt("http://quorvane.invalid:8080/api");
    auto [health, resp, err] = c->PublicAPI.Health(Context::Background()).Execute();
    ASSERT_FALSE(err) << err.Error();
    ASSERT_EQ(proxy.Requests().size(), 1U);
    const auto sent = Parse(proxy.Requests()[0]);
    EXPECT_EQ(sent.line, "GET http://quorvane.invalid:8080/api/ HTTP/1.1");
    EXPECT_EQ(HeaderValue(sent, "Accept"), "application/json");
  }
  {
    // Loopback requests go straight to their server.
    CaptureServer direct(CaptureServer::JSON("HTTP/1.1 200 OK", kHealth));
    const auto c = ClientAt(direct.URL() + "/api");
    ASSERT_FALSE(c->PublicAPI.Health(Context::Background()).Execute().err);
    EXPECT_EQ(direct.Requests().size(), 1U);
    EXPECT_EQ(proxy.Requests().size(), 1U);
  }
  setenv("NO_PROXY", "example.com,.invalid", 1);
  {
    const auto c = ClientAt("http://quorvane.invalid:8080/api");
    EXPECT_TRUE(c->PublicAPI.Health(Context::Background()).Execute().err);
    EXPECT_EQ(proxy.Requests().size(), 1U) << "NO_PROXY names the host";
  }
  unsetenv("HTTP_PROXY");
  unsetenv("NO_PROXY");
}

TEST(Proxy, SelectionRules) {
  struct Case {
    std::string url, noProxy, expected;  // expected: the proxy, or "" for none
  };
  const std::string p = "http://proxy:3128";
  const Case cases[] = {
      {"http://example.com/x", "", p},
      {"https://example.com/x", "", "https-proxy"},
      {"http://localhost:8080/x", "", ""},
      {"http://127.0.0.1/x", "", ""},
      {"http://127.9.9.9/x", "", ""},
      {"http://[::1]:80/x", "", ""},
      {"http://example.com/x", "*", ""},
      {"http://example.com/x", "example.com", ""},
      {"http://sub.example.com/x", "example.com", ""},
      {"http://example.com/x", ".example.com", p},
      {"http://sub.example.com/x", "*.example.com", ""},
      {"http://notexample.com/x", "example.com", p},
      {"http://example.com:8080/x", "example.com:80", p},
      {"http://example.com/x", "EXAMPLE.com:80", ""},
      {"http://10.1.2.3/x", "10.0.0.0/8", ""},
      {"http://11.1.2.3/x", "10.0.0.0/8", p},
      {"http://[2001:db8::1]/x", "2001:db8::/32", ""},
      {"http://192.168.1.1:9/x", " 192.168.1.1 , other", ""},
  };
  ProxyConfig cfg;
  cfg.HTTPProxy = "proxy:3128";
  cfg.HTTPSProxy = "https-proxy";
  for (const auto& k : cases) {
    cfg.NoProxy = k.noProxy;
    auto [proxy, err] = cfg.ProxyFor(ParseURL(k.url).first);
    ASSERT_FALSE(err) << k.url;
    const std::string got = proxy ? proxy->String() : "";
    EXPECT_EQ(got, k.expected == "https-proxy" ? "http://https-proxy" : k.expected) << k.url << " / " << k.noProxy;
  }
  cfg.HTTPProxy = "http://proxy-user:s3cret@proxy:bad/%zz";
  EXPECT_EQ(cfg.ProxyFor(ParseURL("http://example.com/").first).second.Error(),
            R"(invalid proxy address "http://proxy-user:xxxxx@proxy:bad/%zz": )"
            R"(parse "http://proxy-user:xxxxx@proxy:bad/%zz": invalid port ":bad" after host)");
  cfg.HTTPProxy = "proxy:3128";
  cfg.NoProxy.clear();
  cfg.CGI = true;
  EXPECT_EQ(cfg.ProxyFor(ParseURL("http://example.com/").first).second.Error(),
            "refusing to use HTTP_PROXY value in CGI environment");
  EXPECT_FALSE(cfg.ProxyFor(ParseURL("https://example.com/").first).second);
}

}  // namespace
