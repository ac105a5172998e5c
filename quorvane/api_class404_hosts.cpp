#include "quorvane/api_class404_hosts.h"

#include "quorvane/executor.h"

namespace quorvane {

namespace {
constexpr const char* base = "/nginx/dead-hosts";
constexpr const char* param = "hostID";
}  // namespace

QUORVANE_HOST_ROUTES(Class404HostsAPIService, Create404Host, DeleteDeadHost, DisableDeadHost, EnableDeadHost,
                     GetDeadHost, GetDeadHosts, UpdateDeadHost)

}  // namespace quorvane
