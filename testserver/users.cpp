// GET /api/users and /api/users/{id|me}: the users, with their permissions
// under the expansion "permissions"; "me" is the user of the bearer token.
#include "testserver/server.h"

namespace testserver {

void AddUserRoutes(Server& server) {
  auto& http = server.Http();
  http.Get("/api/users", [&server](const httplib::Request& req, httplib::Response& res) {
    const auto expand = Server::Expansions(req, res, {"permissions"});
    if (!expand) return;
    Server::Reply(res, 200, server.Users(!expand->empty()));
  });
  http.Get(R"(/api/users/(\d+|me))", [&server](const httplib::Request& req, httplib::Response& res) {
    const auto expand = Server::Expansions(req, res, {"permissions"});
    if (!expand) return;
    const auto id = req.matches[1] == "me" ? server.UserOf(req) : Server::PathId(req);
    const auto user = id ? server.User(*id, !expand->empty()) : std::nullopt;
    if (!user) {
      Server::Fail(res, 404, "Not Found");
      return;
    }
    Server::Reply(res, 200, *user);
  });
}

}  // namespace testserver
