// /api/settings: the server's options by text id. "default-site" says what
// nginx shows for a host it does not know: its value is the page, its meta
// the redirect target and the HTML. Tests change a setting's members as
// they are, JSON null included, with PUT /__test/settings/{id}, and remove
// one with DELETE /__test/settings/{id}.
#include <mutex>

#include "testserver/server.h"

namespace testserver {

namespace {

constexpr const char* kDefaultSite = "default-site";

class SettingStore {
 public:
  SettingStore()
      : settings_{
            {{"id", kDefaultSite},
             {"name", "Default Site"},
             {"description", "What to show when Nginx is hit with an unknown Host"},
             {"value", "congratulations"},
             {"meta", {{"redirect", ""}, {"html", ""}}}},
            {{"id", "log-retention-days"},
             {"name", "Log Retention"},
             {"description", "Days to keep the access logs"},
             {"value", 30},
             {"meta", json::object()}},
            {{"id", "trusted-proxies"},
             {"name", "Trusted Proxies"},
             {"description", "Addresses whose forwarding headers are believed"},
             {"value", json::array({"127.0.0.1"})},
             {"meta", json::object()}},
        } {}

  [[nodiscard]] json List() const {
    std::lock_guard lock(mu_);
    return json(settings_);
  }

  [[nodiscard]] std::optional<json> Get(const std::string& id) const {
    std::lock_guard lock(mu_);
    const auto it = Find(id);
    if (it == settings_.end()) return std::nullopt;
    return *it;
  }

  // Applies an update body: the value replaces the old one, meta members
  // replace those of the same name. None when there is no such setting.
  std::optional<json> Update(const std::string& id, const json& body) {
    std::lock_guard lock(mu_);
    const auto it = Find(id);
    if (it == settings_.end()) return std::nullopt;
    if (body.contains("value")) (*it)["value"] = body["value"];
    if (body.contains("meta")) {
      for (const auto& [name, value] : body["meta"].items()) (*it)["meta"][name] = value;
    }
    return *it;
  }

  // Sets members as they are given, making the setting when there is none.
  json Plant(const std::string& id, const json& members) {
    std::lock_guard lock(mu_);
    auto it = Find(id);
    if (it == settings_.end()) it = settings_.insert(settings_.end(), json{{"id", id}});
    for (const auto& [name, value] : members.items()) (*it)[name] = value;
    return *it;
  }

  bool Remove(const std::string& id) {
    std::lock_guard lock(mu_);
    const auto it = Find(id);
    if (it == settings_.end()) return false;
    settings_.erase(it);
    return true;
  }

 private:
  std::vector<json>::iterator Find(const std::string& id) {
    return std::find_if(settings_.begin(), settings_.end(), [&id](const json& s) { return s["id"] == id; });
  }
  [[nodiscard]] std::vector<json>::const_iterator Find(const std::string& id) const {
    return std::find_if(settings_.begin(), settings_.end(), [&id](const json& s) { return s["id"] == id; });
  }

  mutable std::mutex mu_;
  std::vector<json> settings_;
};

bool IsPage(const json& value) {
  for (const char* page : {"congratulations", "404", "444", "redirect", "html"}) {
    if (value == page) return true;
  }
  return false;
}

// The problem of an update body, or none: it sets the value as a string
// and meta texts; the default site takes one of its pages and the meta
// members "redirect" and "html".
std::optional<std::string> Problem(const std::string& id, const json& body) {
  if (!body.is_object()) return "the body must be an object";
  for (const auto& [name, value] : body.items()) {
    if (name != "value" && name != "meta") return "\"" + name + "\" is not allowed";
  }
  if (body.contains("value") && !body["value"].is_string()) return "\"value\" must be a string";
  if (body.contains("meta") && !body["meta"].is_object()) return "\"meta\" must be an object";
  if (id != kDefaultSite) return std::nullopt;
  if (body.contains("value") && !IsPage(body["value"])) {
    return "\"value\" must be one of congratulations, 404, 444, redirect, html";
  }
  const json meta = body.value("meta", json::object());
  for (const auto& [name, value] : meta.items()) {
    if (name != "redirect" && name != "html") return "\"meta." + name + "\" is not allowed";
    if (!value.is_string()) return "\"meta." + name + "\" must be a string";
  }
  return std::nullopt;
}

}  // namespace

void AddSettingRoutes(Server& server) {
  auto store = std::make_shared<SettingStore>();
  const std::string one = R"(/api/settings/([^/]+))";
  const std::string planted = R"(/__test/settings/([^/]+))";
  auto& http = server.Http();

  http.Get("/api/settings",
           [store](const httplib::Request&, httplib::Response& res) { Server::Reply(res, 200, store->List()); });

  http.Get(one, [store](const httplib::Request& req, httplib::Response& res) {
    const auto setting = store->Get(req.matches[1]);
    if (!setting) {
      Server::Fail(res, 404, "Not Found");
      return;
    }
    Server::Reply(res, 200, *setting);
  });

  http.Put(one, [store](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    if (!store->Get(id)) {
      Server::Fail(res, 404, "Not Found");
      return;
    }
    const auto body = Server::Body(req, res);
    if (!body) return;
    if (auto problem = Problem(id, *body)) {
      Server::Fail(res, 400, *problem);
      return;
    }
    const auto updated = store->Update(id, *body);
    if (!updated) {
      Server::Fail(res, 404, "Not Found");
      return;
    }
    Server::Reply(res, 200, *updated);
  });

  http.Put(planted, [store](const httplib::Request& req, httplib::Response& res) {
    const auto body = Server::Body(req, res);
    if (!body) return;
    if (!body->is_object()) {
      Server::Fail(res, 400, "the body must be an object");
      return;
    }
    Server::Reply(res, 200, store->Plant(req.matches[1], *body));
  });

  http.Delete(planted, [store](const httplib::Request& req, httplib::Response& res) {
    Server::Reply(res, 200, store->Remove(req.matches[1]));
  });
}

}  // namespace testserver
