/*
 * Gives 404 hosts their path and instantiates the shared templates for their operations.
 */
#include "quorvane/api_class404_hosts.h"

#include "quorvane/api_hosts_routes.h"

namespace quorvane {

QUORVANE_HOST_ROUTES(Class404HostsAPIService, "/nginx/dead-hosts", "hostID")

}  // namespace quorvane
