// /api/nginx/access-lists: named lists of basic-auth entries (the API's
// `items`) and address rules (its `clients`). A list's own members live in
// the area "access-lists", which the proxy hosts' `access_list` expansion
// reads; its entries and rules live in areas of their own that only this
// file reads, so that a stored password leaves the server as its hint alone.
#include <algorithm>
#include <memory>
#include <mutex>

#include "testserver/hosts.h"

namespace testserver {

namespace {

const char* const kPath = "/api/nginx/access-lists";
const char* const kArea = "access-lists";
const char* const kItemsArea = "access-list-items";

// The hint of a password: its first character, then one "*" for each byte
// after that character, so that the hint has the password's byte length and
// first character ("ñandú", 7 bytes, gives "ñ*****"); an empty password
// gives "". Bodies are valid UTF-8, so the lead byte gives the length.
std::string Hint(const std::string& password) {
  if (password.empty()) return "";
  const auto lead = static_cast<unsigned char>(password[0]);
  const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  const size_t first = std::min(length, password.size());
  return password.substr(0, first) + std::string(password.size() - first, '*');
}

// The children of a list of one kind, kept in an area of their own with the
// list's id in `access_list_id`.
struct ChildKind {
  std::string member;  // the body and reply member that holds them
  std::string area;
  std::vector<HostMember> members;
  // A check beyond the members' kinds: the problem, or none.
  std::function<std::optional<std::string>(const json& child)> check{};
  // Turns a stored child into its reply form.
  std::function<void(json& child)> show{};
};

struct AccessLists {
  std::mutex mu;  // a list changes together with its children
  std::vector<ChildKind> children;
};

// The list's own members; the update body has no `meta`.
std::vector<HostMember> OwnMembers(bool create) {
  std::vector<HostMember> members{{"name", "", true}, {"satisfy_any", false}, {"pass_auth", false}};
  if (create) members.push_back({"meta", json::object()});
  return members;
}

std::optional<std::string> Problem(const AccessLists& lists, const json& body, bool create) {
  if (!body.is_object()) return "the body must be an object";
  auto members = OwnMembers(create);
  for (const ChildKind& kind : lists.children) members.push_back({kind.member, json::array()});
  if (auto problem = MembersProblem(members, body, create)) return problem;
  for (const ChildKind& kind : lists.children) {
    if (!body.contains(kind.member)) continue;
    const std::string where = "\"" + kind.member + "\" element: ";
    for (const json& child : body[kind.member]) {
      if (!child.is_object()) return where + "must be an object";
      if (auto problem = MembersProblem(kind.members, child, true)) return where + *problem;
      if (auto problem = kind.check ? kind.check(child) : std::nullopt) return where + *problem;
    }
  }
  return std::nullopt;
}

std::int64_t ObjectId(const json& object) { return object["id"].get<std::int64_t>(); }

// Stores the children of a body for the list.
void Store(Server& server, const ChildKind& kind, std::int64_t list, const json& children, std::int64_t owner) {
  for (const json& given : children) {
    json child{{"access_list_id", list}};
    for (const HostMember& m : kind.members) child[m.name] = given.value(m.name, m.fallback);
    server.Area(kind.area).Create(std::move(child), owner);
  }
}

void Remove(Server& server, const ChildKind& kind, std::int64_t list) {
  for (const json& child : server.Area(kind.area).List()) {
    if (child["access_list_id"] == list) server.Area(kind.area).Delete(ObjectId(child));
  }
}

json ChildrenOf(Server& server, const ChildKind& kind, std::int64_t list) {
  json out = json::array();
  for (json& child : server.Area(kind.area).List()) {
    if (child["access_list_id"] != list) continue;
    child.erase("owner_user_id");
    if (kind.show) kind.show(child);
    out.push_back(std::move(child));
  }
  return out;
}

// The list with the expansions named: "owner", and the children's members.
json Shown(Server& server, const AccessLists& lists, json list, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name == "owner") list["owner"] = server.User(list["owner_user_id"].get<std::int64_t>()).value_or(json());
    for (const ChildKind& kind : lists.children) {
      if (kind.member == name) list[name] = ChildrenOf(server, kind, ObjectId(list));
    }
  }
  return list;
}

}  // namespace

void AddAccessListRoutes(Server& server) {
  auto lists = std::make_shared<AccessLists>();
  lists->children = {
      ChildKind{
          .member = "items",
          .area = kItemsArea,
          .members = {{"username", "", true}, {"password", ""}},
          .show =
              [](json& item) {
                item["hint"] = Hint(item["password"].get<std::string>());
                item["password"] = "";
              },
      },
      ChildKind{
          .member = "clients",
          .area = "access-list-clients",
          .members = {{"address", "", true}, {"directive", "allow", true}},
          .check = [](const json& client) -> std::optional<std::string> {
            if (client["directive"] == "allow" || client["directive"] == "deny") return std::nullopt;
            return "\"directive\" must be allow or deny";
          },
      },
  };
  // Create and update answer with the children, as the provider writes its
  // state from that answer; reads show them only when expanded.
  std::vector<std::string> children;
  for (const ChildKind& kind : lists->children) children.push_back(kind.member);
  std::vector<std::string> expansions{"owner"};
  expansions.insert(expansions.end(), children.begin(), children.end());
  const std::string one = std::string(kPath) + R"(/(\d+))";
  auto& http = server.Http();

  // Runs `f`, holding the lock, with the stored list of the path's id; or
  // replies 404.
  auto withList = [&server, lists](auto f) {
    return [&server, lists, f = std::move(f)](const httplib::Request& req, httplib::Response& res) {
      const auto id = Server::PathId(req);
      std::lock_guard lock(lists->mu);
      auto list = id ? server.Area(kArea).Get(*id) : std::nullopt;
      if (!list) {
        Server::Fail(res, 404, "Not Found");
        return;
      }
      f(*id, std::move(*list), req, res);
    };
  };

  http.Get(kPath, [&server, lists, expansions](const httplib::Request& req, httplib::Response& res) {
    const auto names = Server::Expansions(req, res, expansions);
    if (!names) return;
    std::lock_guard lock(lists->mu);
    json out = json::array();
    for (json& list : server.Area(kArea).List()) out.push_back(Shown(server, *lists, std::move(list), *names));
    Server::Reply(res, 200, out);
  });

  http.Post(kPath, [&server, lists, children](const httplib::Request& req, httplib::Response& res) {
    const auto body = Server::Body(req, res);
    if (!body) return;
    if (auto problem = Problem(*lists, *body, true)) {
      Server::Fail(res, 400, *problem);
      return;
    }
    const std::int64_t owner = *server.UserOf(req);
    std::lock_guard lock(lists->mu);
    json list = json::object();
    for (const HostMember& m : OwnMembers(true)) list[m.name] = body->value(m.name, m.fallback);
    list = server.Area(kArea).Create(std::move(list), owner);
    for (const ChildKind& kind : lists->children) {
      Store(server, kind, ObjectId(list), body->value(kind.member, json::array()), owner);
    }
    Server::Reply(res, 201, Shown(server, *lists, std::move(list), children));
  });

  http.Get(one, withList([&server, lists, expansions](std::int64_t, json list, const httplib::Request& req,
                                                      httplib::Response& res) {
             const auto names = Server::Expansions(req, res, expansions);
             if (names) Server::Reply(res, 200, Shown(server, *lists, std::move(list), *names));
           }));

  // Members that the body leaves out keep their values; `items` or
  // `clients`, when given, replace all of that kind.
  http.Put(one, withList([&server, lists, children](std::int64_t id, const json& stored, const httplib::Request& req,
                                                    httplib::Response& res) {
             const auto body = Server::Body(req, res);
             if (!body) return;
             if (auto problem = Problem(*lists, *body, false)) {
               Server::Fail(res, 400, *problem);
               return;
             }
             json changes = json::object();
             for (const HostMember& m : OwnMembers(false)) {
               if (body->contains(m.name)) changes[m.name] = (*body)[m.name];
             }
             for (const ChildKind& kind : lists->children) {
               if (!body->contains(kind.member)) continue;
               Remove(server, kind, id);
               Store(server, kind, id, (*body)[kind.member], stored["owner_user_id"].get<std::int64_t>());
             }
             Server::Reply(res, 200, Shown(server, *lists, *server.Area(kArea).Update(id, changes), children));
           }));

  // For tests, outside the API: whether {"username": ..., "password": ...}
  // passes the list's basic auth, as a host behind the list checks it.
  http.Post(R"(/__test/access-lists/(\d+)/login)",
            withList([&server](std::int64_t id, const json&, const httplib::Request& req, httplib::Response& res) {
              const auto body = Server::Body(req, res);
              if (!body) return;
              bool passes = false;
              for (const json& item : server.Area(kItemsArea).List()) {
                passes = passes ||
                         (item["access_list_id"] == id && item["username"] == body->value("username", json()) &&
                          item["password"] == body->value("password", json()));
              }
              Server::Reply(res, 200, passes);
            }));

  http.Delete(one,
              withList([&server, lists](std::int64_t id, const json&, const httplib::Request&, httplib::Response& res) {
                for (const ChildKind& kind : lists->children) Remove(server, kind, id);
                Server::Reply(res, 200, server.Area(kArea).Delete(id));
              }));
}

}  // namespace testserver
