// The routes and Execute of the host operations, made by an area's source:
//
//   QUORVANE_HOST_ROUTES(ProxyHostsAPIService, "/nginx/proxy-hosts", "hostID")
//
// gives the area its path and id placeholder's name and instantiates its
// seven operations.
#pragma once

#include "quorvane/api_hosts.h"
#include "quorvane/executor.h"

namespace quorvane {

template <class Service, HostOp Op>
const Route HostRequest<Service, Op>::route = HostRoute(HostArea<Service>::service,
                                                        HostArea<Service>::names[static_cast<std::size_t>(Op)], Op,
                                                        HostArea<Service>::paths);

template <class Service, HostOp Op>
CallResult<typename HostRequest<Service, Op>::Result> HostRequest<Service, Op>::Execute() const {
  return Run(static_cast<const Self&>(*this));
}

}  // namespace quorvane

#define QUORVANE_HOST_ROUTES(Service, Base, Param)                                   \
  const ::quorvane::HostPaths HostArea<Service>::paths{Base, Param};               \
  template class ::quorvane::HostRequest<Service, ::quorvane::HostOp::Create>;      \
  template class ::quorvane::HostRequest<Service, ::quorvane::HostOp::Delete>;      \
  template class ::quorvane::HostRequest<Service, ::quorvane::HostOp::Disable>;     \
  template class ::quorvane::HostRequest<Service, ::quorvane::HostOp::Enable>;      \
  template class ::quorvane::HostRequest<Service, ::quorvane::HostOp::Get>;         \
  template class ::quorvane::HostRequest<Service, ::quorvane::HostOp::List>;        \
  template class ::quorvane::HostRequest<Service, ::quorvane::HostOp::Update>;
