// /api/nginx/dead-hosts: hosts that answer 404 for their domains.
#include "testserver/hosts.h"

namespace testserver {

void AddDeadHostRoutes(Server& server) {
  AddHostRoutes(server, HostKind{
                            .path = "/api/nginx/dead-hosts",
                            .area = "dead-hosts",
                            .members =
                                {
                                    {"domain_names", json::array(), true},
                                    {"certificate_id", 0, false, true},
                                    {"ssl_forced", false},
                                    {"hsts_enabled", false},
                                    {"hsts_subdomains", false},
                                    {"http2_support", false},
                                    {"advanced_config", ""},
                                    {"enabled", true},
                                    {"meta", json::object()},
                                },
                            .expansions = {"owner", "certificate"},
                        });
}

}  // namespace testserver
