// GET /api/: health and version; GET /api/schema: the API description.
#include "testserver/server.h"

namespace testserver {

void AddPublicRoutes(Server& server) {
  auto health = [&server](const httplib::Request&, httplib::Response& res) {
    // The configuration is read on each request through the captured server, not copied when the
    // route is added.
    const Options& o = server.Config();
    Server::Reply(res, 200,
                  json{{"status", "OK"},
                       {"version", {{"major", o.major}, {"minor", o.minor}, {"revision", o.revision}}}});
  };
  // Both spellings are registered because httplib matches the whole path, so "/api/" alone would
  // not answer "/api".
  server.Http().Get("/api/", health);
  server.Http().Get("/api", health);
  server.Http().Get("/api/schema", [&server](const httplib::Request&, httplib::Response& res) {
    const Options& o = server.Config();
    const std::string version = std::to_string(o.major) + "." + std::to_string(o.minor) + "." +
                                std::to_string(o.revision);
    // The description names title and version but lists no paths; the version is joined as text,
    // for example "2.1.3".
    Server::Reply(res, 200,
                  json{{"openapi", "3.1.0"},
                       {"info", {{"title", "Quorvane API"}, {"version", version}}},
                       {"paths", json::object()}});
  });
}

}  // namespace testserver
