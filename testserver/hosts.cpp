/*
 * Turns the description of one host kind into its REST routes. AddHostRoutes puts the HostKind
 * into shared constant storage that its handlers hold, and those handlers work on the Collection
 * that the server keeps for the kind's area. A create or update body goes through Problem before
 * anything is stored, and hosts that are read go through Expanded, which works on a copy. When
 * Server::Body or Expanded returns nothing, the error reply is already written, so the handler
 * just returns.
 */
#include "testserver/hosts.h"

#include <algorithm>
#include <iterator>

namespace testserver {

namespace {

bool SameKind(const json& value, const HostMember& member) {
  if (member.orString && value.is_string()) return true;
  // The parser stores 5 as an unsigned number while a fallback of 0 is a signed one, so comparing
  // type() would refuse it. is_number_integer() covers both, and still refuses 5.0.
  if (member.fallback.is_number_integer()) return value.is_number_integer();
  return value.type() == member.fallback.type();
}

// The problem of a create or update body, or none.
std::optional<std::string> Problem(const HostKind& kind, const json& body, bool create) {
  // Has to come first: items() walks an array by index, so an update with [] would otherwise pass
  // as a body without members.
  if (!body.is_object()) return "the body must be an object";
  if (auto problem = MembersProblem(kind.members, body, create)) return problem;
  if (body.contains("domain_names")) {
    for (const json& name : body["domain_names"]) {
      if (!name.is_string()) return "\"domain_names\" must hold strings";
    }
  }
  // Runs last, so a kind's check can rely on the member types tested above. Calling an empty
  // std::function throws, hence the test.
  return kind.check ? kind.check(body) : std::nullopt;
}

// The host with the expansions that the request's `expand` names; none (and
// a 400 reply) when it names one the kind does not have.
std::optional<json> Expanded(Server& server, const HostKind& kind, json host, const httplib::Request& req,
                             httplib::Response& res) {
  const auto names = Server::Expansions(req, res, kind.expansions);
  if (!names) return std::nullopt;
  for (const std::string& name : *names) {
    if (name == "owner") {
      host["owner"] = server.User(host["owner_user_id"].get<std::int64_t>()).value_or(json());
    } else {
      // "certificate" reads certificate_id and looks in "certificates"; "access_list" reads
      // access_list_id and looks in "access-lists". A further expansion name needs its own case
      // here, since other names fall to "access-lists".
      const std::string idMember = name + "_id";
      const std::string area = name == "certificate" ? "certificates" : "access-lists";
      const json& id = host[idMember];
      std::optional<json> target;
      // A string id, a missing one or one that names no stored object leaves target empty, and the
      // expansion becomes null.
      if (id.is_number_integer()) target = server.Area(area).Get(id.get<std::int64_t>());
      host[name] = target.value_or(json());
    }
  }
  return host;
}

}  // namespace

std::vector<HostMember> WebHostMembers(std::vector<HostMember> own) {
  std::vector<HostMember> members{
      {"domain_names", json::array(), true},
      {"certificate_id", 0, false, true},
      {"ssl_forced", false},
      {"hsts_enabled", false},
      {"hsts_subdomains", false},
      {"http2_support", false},
      {"advanced_config", ""},
      {"enabled", false},
      {"meta", json::object()},
  };
  members.insert(members.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  return members;
}

// Unknown and mistyped members are reported before missing ones, so a null for a required boolean
// counts as a wrong type. An update skips the second pass, because Collection::Update keeps what
// the body leaves out.
std::optional<std::string> MembersProblem(const std::vector<HostMember>& members, const json& body, bool create) {
  for (const auto& item : body.items()) {
    const std::string& name = item.key();
    const json& value = item.value();
    const auto it = std::find_if(members.begin(), members.end(),
                                 [&name](const HostMember& m) { return m.name == name; });
    if (it == members.end()) return "\"" + name + "\" is not allowed";
    if (!SameKind(value, *it)) return "\"" + name + "\" has the wrong type";
  }
  if (create) {
    for (const HostMember& m : members) {
      if (m.required && !body.contains(m.name)) return "\"" + m.name + "\" is required";
    }
  }
  return std::nullopt;
}

void AddHostRoutes(Server& server, HostKind kind) {
  auto shared = std::make_shared<const HostKind>(std::move(kind));
  const std::string base = shared->path;
  // Server::PathId reads the first capture group, so a kind's path must not bring a group of its
  // own.
  const std::string one = base + R"(/(\d+))";
  auto& http = server.Http();

  auto withHost = [&server, shared](auto f) { return WithStored(server.Area(shared->area), std::move(f)); };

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
    // Goes by the member table, so a new host has every member: a web host created with only
    // domain_names gets certificate_id 0 and enabled false.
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
             // Another request can delete the host between withHost's lookup and this update, so
             // the result is tested again.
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

  // Enabling an enabled host or disabling a disabled one is refused, as the
  // server does.
  for (const bool enable : {true, false}) {
    http.Post(one + (enable ? "/enable" : "/disable"),
              withHost([&server, shared, enable](std::int64_t id, const json& host, const httplib::Request&,
                                                 httplib::Response& res) {
                // A host without the member counts as enabled: enabling it is refused, disabling
                // it stores false.
                if (host.value("enabled", true) == enable) {
                  Server::Fail(res, 400, enable ? "Host is already enabled" : "Host is already disabled");
                  return;
                }
                Server::Reply(res, 200, server.Area(shared->area).Update(id, json{{"enabled", enable}}).has_value());
              }));
  }
}

}  // namespace testserver
