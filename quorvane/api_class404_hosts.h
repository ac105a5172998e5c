// Operations on 404 hosts, which the API's paths call dead hosts.
#pragma once

#include "quorvane/internal/host_operations.h"
#include "quorvane/model_create404_host_request.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "quorvane/model_get_dead_hosts_200_response_inner.h"
#include "quorvane/model_update_dead_host_request.h"

namespace quorvane {

#define QUORVANE_CLASS404_HOSTS_OPERATIONS(X)                                               \
  QUORVANE_HOST_OPERATIONS(X, "/nginx/dead-hosts", "hostID", GetDeadHosts200ResponseInner,  \
                           CreateCertificate400Response,                                    \
                           Create404Host, ApiCreate404HostRequest, Create404HostRequest,    \
                           DeleteDeadHost, ApiDeleteDeadHostRequest,                        \
                           DisableDeadHost, ApiDisableDeadHostRequest,                      \
                           EnableDeadHost, ApiEnableDeadHostRequest,                        \
                           GetDeadHost, ApiGetDeadHostRequest,                              \
                           GetDeadHosts, ApiGetDeadHostsRequest,                            \
                           UpdateDeadHost, ApiUpdateDeadHostRequest, UpdateDeadHostRequest)
// The service name here must match the one in api_class404_hosts.cpp.
QUORVANE_SERVICE(Class404HostsAPIService, QUORVANE_CLASS404_HOSTS_OPERATIONS)

}  // namespace quorvane
