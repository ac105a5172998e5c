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

}  // namespace

Route HostRoute(std::string_view service, std::string_view name, HostOp op, const HostPaths& paths) {
  const std::string base(paths.base);
  const std::string one = base + "/{" + std::string(paths.param) + "}";
  Route route;
  route.key = std::string(service) + "." + std::string(name);
  route.accepts = {"application/json"};
  switch (op) {
    case HostOp::Create:
      route.method = "POST";
      route.path = base;
      break;
    case HostOp::Delete:
      route.method = "DELETE";
      route.path = one;
      break;
    case HostOp::Disable:
      route.method = "POST";
      route.path = one + "/disable";
      route.errorModelOn400 = true;
      break;
    case HostOp::Enable:
      route.method = "POST";
      route.path = one + "/enable";
      route.errorModelOn400 = true;
      break;
    case HostOp::Get:
      route.method = "GET";
      route.path = one;
      break;
    case HostOp::List:
      route.method = "GET";
      route.path = base;
      break;
    case HostOp::Update:
      route.method = "PUT";
      route.path = one;
      break;
  }
  if (op != HostOp::Create && op != HostOp::List) route.pathParams = {std::string(paths.param)};
  if (op == HostOp::Create || op == HostOp::Update) {
    route.body = BodyMemberName(name);
    route.contentTypes = {"application/json"};
  }
  return route;
}

}  // namespace quorvane
