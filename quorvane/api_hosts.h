// The seven operations that a host area offers: create, delete, disable,
// enable, get one, list and update. What they send and answer is stated once,
// by the templates below; an area's api_ header only names its operations,
//
//   QUORVANE_HOST_OPERATIONS(ProxyHostsAPIService, GetProxyHosts200ResponseInner, CreateProxyHost,
//                            DeleteProxyHost, DisableProxyHost, EnableProxyHost, GetProxyHost,
//                            GetProxyHosts, UpdateProxyHost)
//
// which declares the builders (ApiCreateProxyHostRequest, ...), the area's
// HostArea and the service with its starting and Execute methods; its source
// gives the path and the id placeholder's name (api_hosts_routes.h),
//
//   QUORVANE_HOST_ROUTES(ProxyHostsAPIService, "/nginx/proxy-hosts", "hostID")
//
// The bodies are the records named after the create and update operations
// with "Request" appended (CreateProxyHostRequest); the enable and disable
// operations decode a 400 reply into the error model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

enum class HostOp { Create, Delete, Disable, Enable, Get, List, Update };

// All but create and list name one host by its id.
constexpr bool HostById(HostOp op) { return op != HostOp::Create && op != HostOp::List; }
// Create and update send a host.
constexpr bool HostSendsBody(HostOp op) { return op == HostOp::Create || op == HostOp::Update; }

// Where an area's operations go.
struct HostPaths {
  std::string_view base;   // "/nginx/proxy-hosts"
  std::string_view param;  // "hostID": the id placeholder's name
};

// The route of one operation of an area: the key "<service>.<name>", and the
// method, path, body and replies of its kind.
Route HostRoute(std::string_view service, std::string_view name, HostOp op, const HostPaths& paths);

// An area's types and names, given by QUORVANE_HOST_OPERATIONS for its
// service: Record, CreateBody, UpdateBody, Request<op> (the builder classes),
// service and names (the operations' names, in HostOp order), and paths
// (defined by QUORVANE_HOST_ROUTES).
template <class Service>
struct HostArea;

// What one operation of an area sends and answers.
template <class Service, HostOp Op>
struct HostOperation {
  using Area = HostArea<Service>;
  using Self = typename Area::template Request<Op>;
  using Record = typename Area::Record;
  using Body = std::conditional_t<!HostSendsBody(Op), NoBody,
                                  std::conditional_t<Op == HostOp::Create, typename Area::CreateBody,
                                                     typename Area::UpdateBody>>;
  // Delete, disable and enable answer a boolean.
  using Result = std::conditional_t<
      Op == HostOp::List, std::vector<Record>,
      std::conditional_t<Op == HostOp::Delete || Op == HostOp::Disable || Op == HostOp::Enable, bool,
                         std::shared_ptr<Record>>>;
  using Base =
      std::conditional_t<HostById(Op), Builder<Self, Service, Body, std::int64_t>, Builder<Self, Service, Body>>;
};

// The builder of one operation. The area's builder class derives from it and
// adds the setter of its body, when it has one.
template <class Service, HostOp Op>
class HostRequest : public HostOperation<Service, Op>::Base {
  using Base = typename HostOperation<Service, Op>::Base;
  using Self = typename HostOperation<Service, Op>::Self;

 public:
  using Base::Base;
  using Result = typename HostOperation<Service, Op>::Result;
  static const Route route;

  // The related objects to embed in the reply ("owner,certificate").
  [[nodiscard]] Self Expand(std::string expand) const
    requires(Op == HostOp::Get || Op == HostOp::List)
  {
    return this->WithQuery("expand", std::move(expand));
  }
  [[nodiscard]] CallResult<Result> Execute() const;
};

}  // namespace quorvane

// --- the names of an area ------------------------------------------------------

#define QUORVANE_HOST_REQUEST(Service, Name, Op, ...)                                               \
  class Api##Name##Request : public ::quorvane::HostRequest<Service, ::quorvane::HostOp::Op> {     \
   public:                                                                                         \
    using HostRequest::HostRequest;                                                                \
    __VA_ARGS__                                                                                    \
  };

#define QUORVANE_HOST_BODY_SETTER(Name)                                                            \
  [[nodiscard]] Api##Name##Request Name##Request(const ::quorvane::Name##Request& body) const { \
    return WithBody(body);                                                                         \
  }

#define QUORVANE_HOST_EXECUTE(Name)                                                                         \
  [[nodiscard]] ::quorvane::CallResult<Api##Name##Request::Result> Name##Execute(const Api##Name##Request& r) \
      const {                                                                                               \
    return r.Execute();                                                                                     \
  }
#define QUORVANE_HOST_METHODS(Name)                                                                      \
  [[nodiscard]] Api##Name##Request Name(::quorvane::Context ctx) const { return {std::move(ctx), this}; } \
  QUORVANE_HOST_EXECUTE(Name)
#define QUORVANE_HOST_METHODS_BY_ID(Name)                                               \
  [[nodiscard]] Api##Name##Request Name(::quorvane::Context ctx, std::int64_t hostID) const { \
    return {std::move(ctx), this, hostID};                                             \
  }                                                                                    \
  QUORVANE_HOST_EXECUTE(Name)

#define QUORVANE_HOST_OPERATIONS(Service, RecordType, CreateName, DeleteName, DisableName, EnableName, GetName, \
                                 ListName, UpdateName)                                                       \
  class Service;                                                                                             \
  class Api##CreateName##Request;                                                                            \
  class Api##DeleteName##Request;                                                                            \
  class Api##DisableName##Request;                                                                           \
  class Api##EnableName##Request;                                                                            \
  class Api##GetName##Request;                                                                               \
  class Api##ListName##Request;                                                                              \
  class Api##UpdateName##Request;                                                                            \
  template <>                                                                                                \
  struct HostArea<Service> {                                                                                 \
    using Record = RecordType;                                                                               \
    using CreateBody = ::quorvane::CreateName##Request;                                                      \
    using UpdateBody = ::quorvane::UpdateName##Request;                                                      \
    template <::quorvane::HostOp Op>                                                                         \
    using Request = std::tuple_element_t<static_cast<std::size_t>(Op),                                       \
                                         std::tuple<Api##CreateName##Request, Api##DeleteName##Request,      \
                                                    Api##DisableName##Request, Api##EnableName##Request,     \
                                                    Api##GetName##Request, Api##ListName##Request,           \
                                                    Api##UpdateName##Request>>;                              \
    static constexpr std::string_view service = #Service;                                                    \
    static constexpr std::array<std::string_view, 7> names{#CreateName, #DeleteName, #DisableName,          \
                                                           #EnableName, #GetName,    #ListName,             \
                                                           #UpdateName};                                     \
    static const ::quorvane::HostPaths paths;                                                                \
  };                                                                                                         \
  QUORVANE_HOST_REQUEST(Service, CreateName, Create, QUORVANE_HOST_BODY_SETTER(CreateName))                  \
  QUORVANE_HOST_REQUEST(Service, DeleteName, Delete)                                                         \
  QUORVANE_HOST_REQUEST(Service, DisableName, Disable)                                                       \
  QUORVANE_HOST_REQUEST(Service, EnableName, Enable)                                                         \
  QUORVANE_HOST_REQUEST(Service, GetName, Get)                                                               \
  QUORVANE_HOST_REQUEST(Service, ListName, List)                                                             \
  QUORVANE_HOST_REQUEST(Service, UpdateName, Update, QUORVANE_HOST_BODY_SETTER(UpdateName))                  \
  class Service : public ::quorvane::APIService {                                                            \
   public:                                                                                                   \
    using APIService::APIService;                                                                            \
    QUORVANE_HOST_METHODS(CreateName)                                                                        \
    QUORVANE_HOST_METHODS_BY_ID(DeleteName)                                                                  \
    QUORVANE_HOST_METHODS_BY_ID(DisableName)                                                                 \
    QUORVANE_HOST_METHODS_BY_ID(EnableName)                                                                  \
    QUORVANE_HOST_METHODS_BY_ID(GetName)                                                                     \
    QUORVANE_HOST_METHODS(ListName)                                                                          \
    QUORVANE_HOST_METHODS_BY_ID(UpdateName)                                                                  \
  };
