// GET /api/reports/hosts: how many hosts of each kind the server holds.
#include "testserver/server.h"

namespace testserver {

void AddReportRoutes(Server& server) {
  server.Http().Get("/api/reports/hosts", [&server](const httplib::Request&, httplib::Response& res) {
    json report = json::object();
    for (const auto& [member, area] : {std::pair{"proxy", "proxy-hosts"}, std::pair{"redirection", "redirection-hosts"},
                                       std::pair{"stream", "streams"}, std::pair{"dead", "dead-hosts"}}) {
      report[member] = server.Area(area).List().size();
    }
    Server::Reply(res, 200, report);
  });
}

}  // namespace testserver
