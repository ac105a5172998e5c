// Operations on proxy hosts.
#pragma once

#include "quorvane/internal/host_operations.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "quorvane/model_create_proxy_host_request.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner.h"
#include "quorvane/model_update_proxy_host_request.h"

namespace quorvane {

#define QUORVANE_PROXY_HOSTS_OPERATIONS(X)                                                     \
  QUORVANE_HOST_OPERATIONS(X, "/nginx/proxy-hosts", "hostID", GetProxyHosts200ResponseInner,   \
                           CreateCertificate400Response,                                       \
                           CreateProxyHost, ApiCreateProxyHostRequest, CreateProxyHostRequest, \
                           DeleteProxyHost, ApiDeleteProxyHostRequest,                         \
                           DisableProxyHost, ApiDisableProxyHostRequest,                       \
                           EnableProxyHost, ApiEnableProxyHostRequest,                         \
                           GetProxyHost, ApiGetProxyHostRequest,                               \
                           GetProxyHosts, ApiGetProxyHostsRequest,                             \
                           UpdateProxyHost, ApiUpdateProxyHostRequest, UpdateProxyHostRequest)
// The service's name also forms the first part of route keys, as in
// "ProxyHostsAPIService.GetProxyHost".
QUORVANE_SERVICE(ProxyHostsAPIService, QUORVANE_PROXY_HOSTS_OPERATIONS)

}  // namespace quorvane
