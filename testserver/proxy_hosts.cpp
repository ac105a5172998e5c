// /api/nginx/proxy-hosts: hosts that forward their domains to a scheme, host
// and port, with custom locations.
#include "testserver/hosts.h"

namespace testserver {

namespace {

bool ValidPort(const json& port) {
  // The type test comes first because ports inside locations have not been through the member
  // check, and get would throw on a string. 1 and 65535 pass, 0 and 65536 do not.
  return port.is_number_integer() && port.get<std::int64_t>() >= 1 && port.get<std::int64_t>() <= 65535;
}

// Comparing a json value of another type with a string yields false, so a number or null is
// refused without a type test.
bool ValidScheme(const json& scheme) { return scheme == "http" || scheme == "https"; }

std::optional<std::string> CheckProxyHost(const json& body) {
  // Each member is looked for before it is read: an update may leave it out, and operator[] on a
  // const json requires the key to exist.
  if (body.contains("forward_port") && !ValidPort(body["forward_port"])) return "\"forward_port\" must be a port";
  if (body.contains("forward_scheme") && !ValidScheme(body["forward_scheme"])) {
    return "\"forward_scheme\" must be http or https";
  }
  if (!body.contains("locations")) return std::nullopt;
  // The member check has only established that locations is an array; its elements are examined
  // here. An empty array passes.
  for (const json& location : body["locations"]) {
    if (!location.is_object()) return "\"locations\" must hold objects";
    // All four keys must be present before the reads below, for the same const operator[] reason.
    // Other keys in a location are let through.
    for (const char* required : {"path", "forward_scheme", "forward_host", "forward_port"}) {
      if (!location.contains(required)) return std::string("\"locations\" elements need \"") + required + "\"";
    }
    if (!location["path"].is_string() || !location["forward_host"].is_string() ||
        !ValidScheme(location["forward_scheme"]) || !ValidPort(location["forward_port"])) {
      return "\"locations\" element is not valid";
    }
  }
  return std::nullopt;
}

}  // namespace

void AddProxyHostRoutes(Server& server) {
  // The fallbacks of the three required members only set their types. access_list_id takes
  // integers alone, unlike certificate_id, which may also be a string.
  AddHostRoutes(server, HostKind{
                            .path = "/api/nginx/proxy-hosts",
                            .area = "proxy-hosts",
                            .members = WebHostMembers({
                                {"forward_scheme", "http", true},
                                {"forward_host", "", true},
                                {"forward_port", 80, true},
                                {"block_exploits", false},
                                {"caching_enabled", false},
                                {"allow_websocket_upgrade", false},
                                {"access_list_id", 0},
                                {"locations", json::array()},
                            }),
                            .expansions = {"owner", "certificate", "access_list"},
                            .check = CheckProxyHost,
                        });
}

}  // namespace testserver
