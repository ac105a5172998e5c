// /api/nginx/redirection-hosts: hosts that redirect their domains to another
// domain name with a redirect status.
#include "testserver/hosts.h"

namespace testserver {

namespace {

std::optional<std::string> CheckRedirectionHost(const json& body) {
  static const std::vector<std::int64_t> codes{300, 301, 302, 303, 307, 308};
  // get<>() relies on the member check having run first through AddHostRoutes: by now the value,
  // if present, is an integer. A create body always has it, an update may not. 304 is refused
  // although it lies within the range of the listed codes.
  if (body.contains("forward_http_code") &&
      std::find(codes.begin(), codes.end(), body["forward_http_code"].get<std::int64_t>()) == codes.end()) {
    return "\"forward_http_code\" must be one of 300, 301, 302, 303, 307, 308";
  }
  if (body.contains("forward_scheme")) {
    const json& scheme = body["forward_scheme"];
    // Besides the two real schemes "auto" is accepted here, which the proxy hosts' check refuses.
    if (scheme != "auto" && scheme != "http" && scheme != "https") {
      return "\"forward_scheme\" must be auto, http or https";
    }
  }
  return std::nullopt;
}

}  // namespace

void AddRedirectionHostRoutes(Server& server) {
  // preserve_path is the one flag here that starts as true when the create body omits it. The 302
  // and "auto" belong to required members, so they are never stored as defaults and only fix the
  // expected types.
  AddHostRoutes(server, HostKind{
                            .path = "/api/nginx/redirection-hosts",
                            .area = "redirection-hosts",
                            .members = WebHostMembers({
                                {"forward_http_code", 302, true},
                                {"forward_scheme", "auto", true},
                                {"forward_domain_name", "", true},
                                {"preserve_path", true},
                                {"block_exploits", false},
                            }),
                            .expansions = {"owner", "certificate"},
                            .check = CheckRedirectionHost,
                        });
}

}  // namespace testserver
