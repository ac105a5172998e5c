// POST /api/tokens: a token for a user's credentials; GET /api/tokens: a new
// token for the current one.
#include "testserver/server.h"

namespace testserver {

void AddTokenRoutes(Server& server) {
  server.Http().Post("/api/tokens", [&server](const httplib::Request& req, httplib::Response& res) {
    const auto body = Server::Body(req, res);
    if (!body) return;
    if (!body->is_object() || !body->value("identity", json()).is_string() ||
        !body->value("secret", json()).is_string()) {
      Server::Fail(res, 400, "identity and secret are required");
      return;
    }
    const auto user = server.Authenticate((*body)["identity"], (*body)["secret"]);
    if (!user) {
      Server::Fail(res, 401, "Invalid email or password");
      return;
    }
    Server::Reply(res, 200, server.IssueToken((*user)["id"]));
  });
  server.Http().Get("/api/tokens", [&server](const httplib::Request& req, httplib::Response& res) {
    Server::Reply(res, 200, server.IssueToken(*server.UserOf(req)));
  });
}

}  // namespace testserver
