// The seven operations that a host area offers: create, delete, disable,
// enable, get one, list and update. An area's api_ header states them once,
//
//   QUORVANE_HOST_OPERATIONS(ProxyHostsAPIService, GetProxyHosts200ResponseInner, CreateProxyHost,
//                            DeleteProxyHost, DisableProxyHost, EnableProxyHost, GetProxyHost,
//                            GetProxyHosts, UpdateProxyHost)
//
// which declares the builders (ApiCreateProxyHostRequest, ...) and the
// service with its starting and Execute methods; its .cpp gives the paths,
//
//   QUORVANE_HOST_ROUTES(ProxyHostsAPIService, "/nginx/proxy-hosts", "hostID", CreateProxyHost, ...)
//
// The bodies are the records named after the create and update operations
// with "Request" appended (CreateProxyHostRequest); the enable and disable
// operations decode a 400 reply into the error model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

// The name under which a builder holds its body: "createProxyHostRequest"
// for the record CreateProxyHostRequest.
inline std::string BodyMemberName(std::string typeName) {
  if (!typeName.empty() && typeName[0] >= 'A' && typeName[0] <= 'Z') typeName[0] = static_cast<char>(typeName[0] - 'A' + 'a');
  return typeName;
}

}  // namespace quorvane

#define QUORVANE_HOST_BUILDER_EXECUTE(Name, ResultType) \
  using Builder::Builder;                               \
  using Result = ResultType;                            \
  static const ::quorvane::Route route;                 \
  [[nodiscard]] ::quorvane::CallResult<Result> Execute() const;

#define QUORVANE_HOST_BUILDER_EXPAND(Name)                               \
  [[nodiscard]] Api##Name##Request Expand(std::string expand) const {   \
    return WithQuery("expand", std::move(expand));                      \
  }

#define QUORVANE_HOST_BUILDER_BODY(Name)                                                     \
  [[nodiscard]] Api##Name##Request Name##Request(const ::quorvane::Name##Request& body) const { \
    return WithBody(body);                                                                   \
  }

#define QUORVANE_HOST_METHODS(Name, ...)                                                          \
  [[nodiscard]] Api##Name##Request Name(::quorvane::Context ctx __VA_OPT__(, ) __VA_ARGS__) const; \
  [[nodiscard]] ::quorvane::CallResult<Api##Name##Request::Result> Name##Execute(const Api##Name##Request& r) const;

// A builder of an operation on one host that answers a boolean.
#define QUORVANE_HOST_SWITCH_BUILDER(Service, Name)                                                      \
  class Api##Name##Request                                                                               \
      : public ::quorvane::Builder<Api##Name##Request, Service, ::quorvane::NoBody, std::int64_t> {      \
   public:                                                                                               \
    QUORVANE_HOST_BUILDER_EXECUTE(Name, bool)                                                            \
  };

#define QUORVANE_HOST_OPERATIONS(Service, Record, Create, Delete, Disable, Enable, Get, List, Update)            \
  class Service;                                                                                              \
  class Api##Create##Request : public ::quorvane::Builder<Api##Create##Request, Service, Create##Request> {     \
   public:                                                                                                    \
    QUORVANE_HOST_BUILDER_EXECUTE(Create, std::shared_ptr<Record>)                                            \
    QUORVANE_HOST_BUILDER_BODY(Create)                                                                        \
  };                                                                                                          \
  QUORVANE_HOST_SWITCH_BUILDER(Service, Delete)                                                               \
  QUORVANE_HOST_SWITCH_BUILDER(Service, Disable)                                                              \
  QUORVANE_HOST_SWITCH_BUILDER(Service, Enable)                                                               \
  class Api##Get##Request                                                                                     \
      : public ::quorvane::Builder<Api##Get##Request, Service, ::quorvane::NoBody, std::int64_t> {            \
   public:                                                                                                    \
    QUORVANE_HOST_BUILDER_EXECUTE(Get, std::shared_ptr<Record>)                                               \
    QUORVANE_HOST_BUILDER_EXPAND(Get)                                                                         \
  };                                                                                                          \
  class Api##List##Request : public ::quorvane::Builder<Api##List##Request, Service, ::quorvane::NoBody> {     \
   public:                                                                                                    \
    QUORVANE_HOST_BUILDER_EXECUTE(List, std::vector<Record>)                                                  \
    QUORVANE_HOST_BUILDER_EXPAND(List)                                                                        \
  };                                                                                                          \
  class Api##Update##Request                                                                                  \
      : public ::quorvane::Builder<Api##Update##Request, Service, Update##Request, std::int64_t> {            \
   public:                                                                                                    \
    QUORVANE_HOST_BUILDER_EXECUTE(Update, std::shared_ptr<Record>)                                            \
    QUORVANE_HOST_BUILDER_BODY(Update)                                                                        \
  };                                                                                                          \
  class Service : public ::quorvane::APIService {                                                             \
   public:                                                                                                    \
    using APIService::APIService;                                                                             \
    QUORVANE_HOST_METHODS(Create)                                                                             \
    QUORVANE_HOST_METHODS(Delete, std::int64_t hostID)                                                        \
    QUORVANE_HOST_METHODS(Disable, std::int64_t hostID)                                                       \
    QUORVANE_HOST_METHODS(Enable, std::int64_t hostID)                                                        \
    QUORVANE_HOST_METHODS(Get, std::int64_t hostID)                                                           \
    QUORVANE_HOST_METHODS(List)                                                                               \
    QUORVANE_HOST_METHODS(Update, std::int64_t hostID)                                                        \
  };

// The route of one operation, its Execute, and the service's two methods.
#define QUORVANE_HOST_DEFINE(Service, Name, ...)                                                             \
  const ::quorvane::Route Api##Name##Request::route{__VA_ARGS__};                                            \
  ::quorvane::CallResult<Api##Name##Request::Result> Api##Name##Request::Execute() const {                   \
    return ::quorvane::Run(*this);                                                                           \
  }                                                                                                          \
  ::quorvane::CallResult<Api##Name##Request::Result> Service::Name##Execute(const Api##Name##Request& r) const { \
    return r.Execute();                                                                                      \
  }

#define QUORVANE_HOST_START(Service, Name) \
  Api##Name##Request Service::Name(::quorvane::Context ctx) const { return {std::move(ctx), this}; }
#define QUORVANE_HOST_START_ID(Service, Name)                                      \
  Api##Name##Request Service::Name(::quorvane::Context ctx, std::int64_t id) const { \
    return {std::move(ctx), this, id};                                             \
  }

// The route of an operation on one host: the id placeholder `param`.
#define QUORVANE_HOST_ROUTE(Service, Name, Method, Suffix, ...)                                            \
  QUORVANE_HOST_DEFINE(Service, Name, .key = #Service "." #Name, .method = Method,                         \
                       .path = std::string(base) + "/{" + param + "}" + Suffix, .pathParams = {param}, \
                       __VA_ARGS__)                                                                        \
  QUORVANE_HOST_START_ID(Service, Name)

// Needs `base` and `param` (the path and the id placeholder's name) as
// constants in the enclosing namespace.
#define QUORVANE_HOST_ROUTES(Service, Create, Delete, Disable, Enable, Get, List, Update)                      \
  QUORVANE_HOST_DEFINE(Service, Create, .key = #Service "." #Create, .method = "POST", .path = base,           \
                       .body = ::quorvane::BodyMemberName(#Create "Request"), .contentTypes = {"application/json"}, \
                       .accepts = {"application/json"})                                                       \
  QUORVANE_HOST_START(Service, Create)                                                                        \
  QUORVANE_HOST_ROUTE(Service, Delete, "DELETE", "", .accepts = {"application/json"})                         \
  QUORVANE_HOST_ROUTE(Service, Disable, "POST", "/disable", .accepts = {"application/json"},                  \
                      .errorModelOn400 = true)                                                                \
  QUORVANE_HOST_ROUTE(Service, Enable, "POST", "/enable", .accepts = {"application/json"},                    \
                      .errorModelOn400 = true)                                                                \
  QUORVANE_HOST_ROUTE(Service, Get, "GET", "", .accepts = {"application/json"})                               \
  QUORVANE_HOST_DEFINE(Service, List, .key = #Service "." #List, .method = "GET", .path = base,               \
                       .accepts = {"application/json"})                                                       \
  QUORVANE_HOST_START(Service, List)                                                                          \
  QUORVANE_HOST_ROUTE(Service, Update, "PUT", "", .body = ::quorvane::BodyMemberName(#Update "Request"),      \
                      .contentTypes = {"application/json"}, .accepts = {"application/json"})
