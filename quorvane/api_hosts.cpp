#include "quorvane/api_hosts.h"

namespace quorvane {

namespace {

// The name under which a builder holds its body: "createProxyHostRequest"
// for the record CreateProxyHostRequest.
std::string BodyMemberName(std::string_view operation) {
  std::string name = std::string(operation) + "Request";
  if (name[0] >= 'A' && name[0] <= 'Z') name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return name;
}

// By operation, in HostOp order: the method, what follows the host's path,
// and whether a 400 reply's body is the error model.
struct HostRouteKind {
  const char* method;
  const char* suffix;
  bool errorModelOn400;
};
constexpr HostRouteKind kKinds[] = {
    {"POST", "", false},          // create
    {"DELETE", "", false},        // delete
    {"POST", "/disable", true},   // disable
    {"POST", "/enable", true},    // enable
    {"GET", "", false},           // get
    {"GET", "", false},           // list
    {"PUT", "", false},           // update
};

}  // namespace

Route HostRoute(std::string_view service, std::string_view name, HostOp op, const HostPaths& paths) {
  const HostRouteKind& kind = kKinds[static_cast<size_t>(op)];
  Route route;
  route.key = std::string(service) + "." + std::string(name);
  route.method = kind.method;
  route.path = std::string(paths.base);
  if (HostById(op)) {
    route.path += "/{" + std::string(paths.param) + "}";
    route.pathParams = {std::string(paths.param)};
  }
  route.path += kind.suffix;
  if (HostSendsBody(op)) {
    route.body = BodyMemberName(name);
    route.contentTypes = {"application/json"};
  }
  route.accepts = {"application/json"};
  route.errorModelOn400 = kind.errorModelOn400;
  return route;
}

}  // namespace quorvane
