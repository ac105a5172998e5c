// Operations on redirection hosts: domain names that the server sends on to
// another domain name with a chosen status code.
#pragma once

#include "quorvane/internal/host_operations.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "quorvane/model_create_redirection_host_request.h"
#include "quorvane/model_get_redirection_hosts_200_response_inner.h"
#include "quorvane/model_update_redirection_host_request.h"

namespace quorvane {

#define QUORVANE_REDIRECTION_HOSTS_OPERATIONS(X)                                                                 \
  QUORVANE_HOST_OPERATIONS(X, "/nginx/redirection-hosts", "hostID", GetRedirectionHosts200ResponseInner,         \
                           CreateCertificate400Response,                                                         \
                           CreateRedirectionHost, ApiCreateRedirectionHostRequest, CreateRedirectionHostRequest, \
                           DeleteRedirectionHost, ApiDeleteRedirectionHostRequest,                               \
                           DisableRedirectionHost, ApiDisableRedirectionHostRequest,                             \
                           EnableRedirectionHost, ApiEnableRedirectionHostRequest,                               \
                           GetRedirectionHost, ApiGetRedirectionHostRequest,                                     \
                           GetRedirectionHosts, ApiGetRedirectionHostsRequest,                                   \
                           UpdateRedirectionHost, ApiUpdateRedirectionHostRequest, UpdateRedirectionHostRequest)
// Callers use the class named here.
QUORVANE_SERVICE(RedirectionHostsAPIService, QUORVANE_REDIRECTION_HOSTS_OPERATIONS)

}  // namespace quorvane
