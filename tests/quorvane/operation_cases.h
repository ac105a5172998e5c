// Tables of a service's operations for the REST-client tests: each case
// names its builder and the request it must make, and the checks below run
// over a whole table against a capture server.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/client.h"
#include "tests/quorvane/capture.h"

namespace quorvane_test {

// One operation started with an id (ignored by those without one), with or
// without its body, run to its error.
using Operation = std::function<quorvane::error(quorvane::APIClient&, std::int64_t id, bool body)>;

struct OperationCase {
  std::string name;
  Operation run;
  std::string method;
  std::string path;     // after /api, for the id 7
  std::string body;     // the body member's name; empty without one
  std::string service;  // the service's type name
  std::string idName;   // the id placeholder's name
  std::string wire{};   // the exact body sent, where the case gives it
};

// The cases of one area's service: each names its builder, the request it
// must make and, with a body, a body to send.
template <class Service>
struct Area {
  const Service quorvane::APIClient::* service;
  std::string serviceName;
  std::string idName;

  template <class B, class... Body>
  OperationCase Case(std::string method, std::string path, std::string bodyName = "", const Body&... body) const {
    Operation run = [svc = service, body...](quorvane::APIClient& c, std::int64_t id, bool withBody) {
      const quorvane::APIService* on = &(c.*svc);
      auto builder = [&] {
        if constexpr (B::route.path.find('{') == std::string_view::npos) {
          return B(quorvane::Context::Background(), on);
        } else {
          return B(quorvane::Context::Background(), on, id);
        }
      }();
      if constexpr (sizeof...(Body) > 0) {
        if (withBody) builder = builder.WithBody(body...);
      }
      return builder.Execute().err;
    };
    return {std::string(B::kName), run, std::move(method), std::move(path), std::move(bodyName), serviceName, idName};
  }
};

// Builders that take an expansion.
template <class R>
concept Expandable = requires(const R& r) { r.Expand(""); };

inline bool TakesId(const OperationCase& op) { return op.path.find("/7") != std::string::npos; }

// Method, path, headers and body of every operation; JSON null decodes into
// every result kind, so each call succeeds.
inline void ExpectRequests(const std::vector<OperationCase>& ops) {
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "null"));
  const auto c = ClientAt(server.URL() + "/api");
  for (const auto& op : ops) {
    const size_t before = server.Requests().size();
    EXPECT_FALSE(op.run(*c, 7, true)) << op.name;
    ASSERT_EQ(server.Requests().size(), before + 1) << op.name;
    const auto r = Parse(server.Requests().back());
    EXPECT_EQ(r.line, op.method + " /api" + op.path + " HTTP/1.1") << op.name;
    EXPECT_EQ(HeaderValue(r, "accept"), "application/json") << op.name;
    EXPECT_EQ(HeaderValue(r, "content-type"), op.body.empty() ? "<none>" : "application/json") << op.name;
    EXPECT_EQ(r.body.empty(), op.body.empty()) << op.name;
    if (!op.wire.empty()) {
      EXPECT_EQ(r.body, op.wire) << op.name;
    }
  }
}

// Each operation is known as "<service>.<operation>", the key of the servers
// configured for it alone.
inline void ExpectOwnServers(const std::vector<OperationCase>& ops) {
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "null"));
  for (const auto& op : ops) {
    auto cfg = quorvane::NewConfiguration();
    cfg->Servers[0].URL = "http://127.0.0.1:1/api";
    cfg->OperationServers[op.service + "." + op.name] = {quorvane::ServerConfiguration{server.URL() + "/own", "", {}}};
    const auto c = quorvane::NewAPIClient(cfg);
    EXPECT_FALSE(op.run(*c, 7, true)) << op.name;
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(Parse(server.Requests().back()).line, op.method + " /own" + op.path + " HTTP/1.1") << op.name;
  }
}

// Ids below 1 and absent bodies fail before anything is sent, the id check
// first; the id 1 passes. The number of requests sent: one per operation
// that takes an id.
inline size_t ExpectChecks(const std::vector<OperationCase>& ops) {
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "null"));
  const auto c = ClientAt(server.URL() + "/api");
  for (const auto& op : ops) {
    if (TakesId(op)) {
      for (const std::int64_t bad : {0, -1}) {
        EXPECT_EQ(op.run(*c, bad, false).Error(), op.idName + " must be greater than 1") << op.name;
      }
      EXPECT_FALSE(op.run(*c, 1, true)) << op.name << ": id 1 passes";
      EXPECT_NE(Parse(server.Requests().back()).line.find("/1"), std::string::npos) << op.name;
    }
    if (!op.body.empty()) {
      const quorvane::error e = op.run(*c, 5, false);
      EXPECT_EQ(e.Error(), op.body + " is required and must be specified") << op.name;
      EXPECT_EQ(e.As<quorvane::GenericOpenAPIError>(), nullptr) << op.name;
    }
  }
  return server.Requests().size();
}

}  // namespace quorvane_test
