// The real terraform against the test server, with direct access to the
// server's REST API and to the failures it can be told to give.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/terraform.h"
#include "tests/testserver/harness.h"
#include "tests/testserver/tls_front.h"

namespace acceptance {

using nlohmann::json;
using testsupport::RunResult;

class ServerAcceptance : public ::testing::Test {
 protected:
  ServerAcceptance() {
    ws.Env().Unset("QUORVANE_URL").Unset("QUORVANE_USERNAME").Unset("QUORVANE_PASSWORD");
    const auto& [user, password] = server.Config().users.front();
    const auto reply = api.Post("/api/tokens", json{{"identity", user}, {"secret", password}}.dump(),
                                "application/json");
    token_ = json::parse(reply->body)["token"];
  }

  // The configuration: the provider block for the test server (or another
  // URL), then `body`.
  void Config(const std::string& body, const std::string& url = "") const {
    const auto& [user, password] = server.Config().users.front();
    ws.WriteConfig(testsupport::RequiredProvidersBlock() + "provider \"quorvane\" {\n  url      = \"" +
                   (url.empty() ? server.URL() : url) + "\"\n  username = \"" + user + "\"\n  password = \"" +
                   password + "\"\n}\n\n" + body);
  }

  RunResult Tf(std::vector<std::string> args, int want_exit = 0) const {
    const std::string what = args.front();
    auto r = ws.Run(std::move(args));
    EXPECT_EQ(r.exit_code, want_exit) << what << ":\n" << r.out << r.err;
    return r;
  }
  void Apply() const { Tf({"apply", "-auto-approve"}); }
  // A plan that finds nothing to change.
  void PlansClean() const { Tf({"plan", "-detailed-exitcode"}); }
  // The error output of a run that fails, with the lines joined (terraform
  // wraps long details).
  std::string Fails(std::vector<std::string> args) const {
    const auto r = Tf(std::move(args), 1);
    std::string text;
    for (const char c : r.err) text += c == '\n' ? ' ' : c;
    return text;
  }

  // The resources in the state, each with its "address" and "values".
  json StateResources() const {
    const json show = json::parse(ws.ShowJson());
    return show.value("values", json::object()).value("root_module", json::object()).value("resources", json::array());
  }
  // The attributes of a resource in the state; null when it is not there.
  json StateOf(const std::string& address) const {
    for (const json& r : StateResources()) {
      if (r["address"] == address) return r["values"];
    }
    return nullptr;
  }

  // The server's REST API with the first user's token.
  json Call(const std::string& method, const std::string& path, const json& body = nullptr) {
    const httplib::Headers auth = Authorization();
    httplib::Result res = method == "GET"      ? api.Get(path.c_str(), auth)
                          : method == "DELETE" ? api.Delete(path.c_str(), auth)
                          : method == "PUT"    ? api.Put(path.c_str(), auth, body.dump(), "application/json")
                                               : api.Post(path.c_str(), auth, body.dump(), "application/json");
    EXPECT_TRUE(res) << method << " " << path;
    if (!res) return nullptr;
    return res->body.empty() ? json() : json::parse(res->body);
  }

  // "METHOD /path" of the requests that the server has seen since the last
  // call, those that hold `part`.
  std::vector<std::string> Seen(const std::string& part = "") {
    std::vector<std::string> out;
    const json all = json::parse(api.Get("/__test/requests")->body);
    for (size_t i = seen_; i < all.size(); ++i) {
      const std::string request = all[i];
      if (request.find(part) != std::string::npos) out.push_back(request);
    }
    seen_ = all.size();
    return out;
  }

  // The header of the first user's token.
  [[nodiscard]] httplib::Headers Authorization() const { return {{"Authorization", "Bearer " + token_}}; }

  // The requests that `fault` names get the reply it gives (see /__test/fail).
  void PlantFault(const json& fault) { ASSERT_TRUE(api.Post("/__test/fail", fault.dump(), "application/json")); }
  // The next `count` requests of the method to the path get the status, with
  // the server's error object or the raw body.
  void Plant(const std::string& method, const std::string& path, int status, const json& body = nullptr,
             int count = 1) {
    json fault{{"method", method}, {"path", path}, {"status", status}, {"count", count}};
    if (!body.is_null()) fault["body"] = body;
    PlantFault(fault);
  }
  // The next request of the method to the path is redirected to `location`;
  // with `execute`, once the server has carried it out.
  void PlantRedirect(const std::string& method, const std::string& path, int status, const std::string& location,
                     bool execute = false) {
    const json fault{{"method", method}, {"path", path},         {"status", status},
                     {"body", ""},       {"location", location}, {"execute", execute}};
    PlantFault(fault);
  }

  // The requests that the server has seen (see /__test/requests).
  json Requests() { return json::parse(api.Get("/__test/requests")->body); }

  // The attributes of a resource's state that claim what the server does
  // not hold: a value that is neither what the server shows of the object
  // (`shown`, under the state's attribute names) nor one that the provider
  // sent in a JSON request body. Sets compare in any order, a nested object
  // by the members that the state holds, and a 0 means the none that the
  // server shows as null. The server's time stamps (`*_on`) move with every
  // change and are not checked.
  std::vector<std::string> Unheld(const std::string& address, const json& shown) {
    std::set<std::string> sent;
    for (const json& seen : json::parse(api.Get("/__test/bodies")->body)) {
      if (seen["agent"].get<std::string>().rfind("OpenAPI-Generator/", 0) != 0) continue;
      const json body = json::parse(seen["body"].get<std::string>(), nullptr, false);
      if (!body.is_discarded()) Leaves(body, sent);
    }
    std::vector<std::string> unheld;
    const json state = StateOf(address);
    for (const auto& [name, value] : state.items()) {
      if (name.ends_with("_on") || SameMeaning(value, shown.value(name, json()))) continue;
      std::set<std::string> leaves;
      Leaves(value, leaves);
      if (!std::includes(sent.begin(), sent.end(), leaves.begin(), leaves.end())) unheld.push_back(name);
    }
    return unheld;
  }

  // The URL of an https front before the test server, whose authority
  // SSL_CERT_FILE names (SSL_CERT_DIR unset); made at the first call.
  std::string HttpsURL() {
    if (!front_) {
      const auto certs = testsupport::MakeTestCertificates(certificates_.emplace());
      ws.Env().Set("SSL_CERT_FILE", certs.authority.string()).Unset("SSL_CERT_DIR");
      front_.emplace(certs, server.Port());
    }
    return front_->URL();
  }

  testsupport::LocalQuorvane server;
  testsupport::TerraformWorkspace ws;
  httplib::Client api{"127.0.0.1", server.Port()};

 private:
  // The texts of the scalars inside a JSON value.
  static void Leaves(const json& value, std::set<std::string>& out) {
    if (value.is_object()) {
      for (const auto& item : value.items()) Leaves(item.value(), out);
    } else if (value.is_array()) {
      for (std::size_t i = 0; i < value.size(); ++i) Leaves(value[i], out);
    } else if (!value.is_null()) {
      out.insert(value.dump());
    }
  }
  // Whether the state's value says what the server's does: each member
  // that the state holds, each element matched by one of the server's.
  static bool SameMeaning(const json& state, const json& server) {
    if (state.is_null() || state == server || (state == 0 && server.is_null())) return true;
    if (state.is_object() && server.is_object()) {
      return std::all_of(state.items().begin(), state.items().end(),
                         [&](const auto& item) { return SameMeaning(item.value(), server.value(item.key(), json())); });
    }
    if (state.is_array() && server.is_array() && state.size() == server.size()) {
      return std::all_of(state.begin(), state.end(), [&](const json& element) {
        return std::any_of(server.begin(), server.end(), [&](const json& s) { return SameMeaning(element, s); });
      });
    }
    return false;
  }

  std::string token_;
  size_t seen_ = 0;
  std::optional<testsupport::TempDir> certificates_;
  std::optional<testsupport::TlsFront> front_;
};

}  // namespace acceptance
