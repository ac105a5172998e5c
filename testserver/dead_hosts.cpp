// /api/nginx/dead-hosts: hosts that answer 404 for their domains.
#include "testserver/hosts.h"

namespace testserver {

void AddDeadHostRoutes(Server& server) {
  AddHostRoutes(server, HostKind{
                            .path = "/api/nginx/dead-hosts",
                            .area = "dead-hosts",
                            .members = WebHostMembers({}),
                            .expansions = {"owner", "certificate"},
                        });
}

}  // namespace testserver
