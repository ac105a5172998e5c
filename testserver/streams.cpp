// /api/nginx/streams: ports that forward TCP and UDP traffic to another host
// and port.
#include "testserver/hosts.h"

namespace testserver {

namespace {

// Ports that the body leaves out are skipped, so a body that changes only other members passes.
// The bounds are inclusive, and the first port outside them decides the message: 70000 as
// incoming_port gives "incoming_port" must be a port. The value is read as 64 bits so that 65616
// is refused, not wrapped to 80 as it would be in 16 bits.
std::optional<std::string> CheckStream(const json& body) {
  for (const char* port : {"incoming_port", "forwarding_port"}) {
    if (!body.contains(port)) continue;
    const auto value = body[port].get<std::int64_t>();
    if (value < 1 || value > 65535) return std::string("\"") + port + "\" must be a port";
  }
  return std::nullopt;
}

}  // namespace

// CheckStream is handed over as the check, next to the table of members.
void AddStreamRoutes(Server& server) {
  AddHostRoutes(server, HostKind{
                            .path = "/api/nginx/streams",
                            .area = "streams",
                            .members =
                                {
                                    {"incoming_port", 0, true},
                                    {"forwarding_host", "", true},
                                    {"forwarding_port", 0, true},
                                    {"tcp_forwarding", true},
                                    {"udp_forwarding", false},
                                    {"certificate_id", 0, false, true},
                                    {"enabled", false},
                                    {"meta", json::object()},
                                },
                            .expansions = {"owner", "certificate"},
                            .check = CheckStream,
                        });
}

}  // namespace testserver
