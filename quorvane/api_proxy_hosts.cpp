/*
 * Gives proxy hosts their path and instantiates the shared templates for their operations.
 */
#include "quorvane/api_proxy_hosts.h"

#include "quorvane/api_hosts_routes.h"

namespace quorvane {

QUORVANE_HOST_ROUTES(ProxyHostsAPIService, "/nginx/proxy-hosts", "hostID")

}  // namespace quorvane
