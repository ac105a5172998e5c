#include "testserver/hosts.h"

#include <sstream>

namespace testserver {

namespace {

bool SameKind(const json& value, const HostMember& member) {
  if (member.orString && value.is_string()) return true;
  if (member.fallback.is_number_integer()) return value.is_number_integer();
  return value.type() == member.fallback.type();
}

// The problem of a create or update body, or none.
std::optional<std::string> Problem(const HostKind& kind, const json& body, bool create) {
  if (!body.is_object()) return "the body must be an object";
  for (const auto& item : body.items()) {
    const std::string& name = item.key();
    const json& value = item.value();
    const auto it = std::find_if(kind.members.begin(), kind.members.end(),
                                 [&name](const HostMember& m) { return m.name == name; });
    if (it == kind.members.end()) return "\"" + name + "\" is not allowed";
    if (!SameKind(value, *it)) return "\"" + name + "\" has the wrong type";
  }
  if (body.contains("domain_names")) {
    for (const json& name : body["domain_names"]) {
      if (!name.is_string()) return "\"domain_names\" must hold strings";
    }
  }
  if (create) {
    for (const HostMember& m : kind.members) {
      if (m.required && !body.contains(m.name)) return "\"" + m.name + "\" is required";
    }
  }
  return kind.check ? kind.check(body) : std::nullopt;
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

// The host with the expansions that the request's `expand` names; none (and
// a 400 reply) when it names one the kind does not have.
std::optional<json> Expanded(Server& server, const HostKind& kind, json host, const httplib::Request& req,
                             httplib::Response& res) {
  if (!req.has_param("expand")) return host;
  for (const std::string& name : SplitCommas(req.get_param_value("expand"))) {
    if (std::find(kind.expansions.begin(), kind.expansions.end(), name) == kind.expansions.end()) {
      Server::Fail(res, 400, "unknown expansion \"" + name + "\"");
      return std::nullopt;
    }
    if (name == "owner") {
      host["owner"] = server.User(host["owner_user_id"].get<std::int64_t>()).value_or(json());
    } else {
      const std::string idMember = name + "_id";
      const std::string area = name == "certificate" ? "certificates" : "access-lists";
      const json& id = host[idMember];
      std::optional<json> target;
      if (id.is_number_integer()) target = server.Area(area).Get(id.get<std::int64_t>());
      host[name] = target.value_or(json());
    }
  }
  return host;
}

std::optional<std::int64_t> IdOf(const httplib::Request& req) {
  try {
    return std::stoll(req.matches[1]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void AddHostRoutes(Server& server, HostKind kind) {
  auto shared = std::make_shared<const HostKind>(std::move(kind));
  const std::string base = shared->path;
  const std::string one = base + R"(/(\d+))";
  auto& http = server.Http();

  // Runs `f` with the stored host of the path's id, or replies 404.
  auto withHost = [&server, shared](auto f) {
    return [&server, shared, f](const httplib::Request& req, httplib::Response& res) {
      const auto id = IdOf(req);
      const auto host = id ? server.Area(shared->area).Get(*id) : std::nullopt;
      if (!host) {
        Server::Fail(res, 404, "Not Found");
        return;
      }
      f(*id, *host, req, res);
    };
  };

  http.Get(base, [&server, shared](const httplib::Request& req, httplib::Response& res) {
    json list = json::array();
    for (json& host : server.Area(shared->area).List()) {
      auto expanded = Expanded(server, *shared, std::move(host), req, res);
      if (!expanded) return;
      list.push_back(std::move(*expanded));
    }
    Server::Reply(res, 200, list);
  });

  http.Post(base, [&server, shared](const httplib::Request& req, httplib::Response& res) {
    auto body = Server::Body(req, res);
    if (!body) return;
    if (auto problem = Problem(*shared, *body, true)) {
      Server::Fail(res, 400, *problem);
      return;
    }
    json host = json::object();
    for (const HostMember& m : shared->members) host[m.name] = body->contains(m.name) ? (*body)[m.name] : m.fallback;
    Server::Reply(res, 201, server.Area(shared->area).Create(std::move(host), *server.UserOf(req)));
  });

  http.Get(one, withHost([&server, shared](std::int64_t, const json& host, const httplib::Request& req,
                                           httplib::Response& res) {
             if (auto expanded = Expanded(server, *shared, host, req, res)) Server::Reply(res, 200, *expanded);
           }));

  http.Put(one, withHost([&server, shared](std::int64_t id, const json&, const httplib::Request& req,
                                           httplib::Response& res) {
             auto body = Server::Body(req, res);
             if (!body) return;
             if (auto problem = Problem(*shared, *body, false)) {
               Server::Fail(res, 400, *problem);
               return;
             }
             auto updated = server.Area(shared->area).Update(id, *body);
             if (!updated) {
               Server::Fail(res, 404, "Not Found");
               return;
             }
             Server::Reply(res, 200, *updated);
           }));

  http.Delete(one, withHost([&server, shared](std::int64_t id, const json&, const httplib::Request&,
                                              httplib::Response& res) {
                Server::Reply(res, 200, server.Area(shared->area).Delete(id));
              }));

  // Switching a host to the state it is in already is refused, as the
  // server does.
  for (const bool enable : {true, false}) {
    http.Post(one + (enable ? "/enable" : "/disable"),
              withHost([&server, shared, enable](std::int64_t id, const json& host, const httplib::Request&,
                                                 httplib::Response& res) {
                if (host.value("enabled", true) == enable) {
                  Server::Fail(res, 400, enable ? "Host is already enabled" : "Host is already disabled");
                  return;
                }
                Server::Reply(res, 200, server.Area(shared->area).Update(id, json{{"enabled", enable}}).has_value());
              }));
  }
}

}  // namespace testserver
