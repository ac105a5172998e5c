#include "quorvane/api_proxy_hosts.h"

#include "quorvane/executor.h"

namespace quorvane {

namespace {
constexpr const char* base = "/nginx/proxy-hosts";
constexpr const char* param = "hostID";
}  // namespace

QUORVANE_HOST_ROUTES(ProxyHostsAPIService, CreateProxyHost, DeleteProxyHost, DisableProxyHost, EnableProxyHost,
                     GetProxyHost, GetProxyHosts, UpdateProxyHost)

}  // namespace quorvane
