// quorvane_proxy_host and quorvane_proxy_hosts: one proxy host by its id, and
// all of them.
#pragma once

#include "internal/provider/proxy_host_resource.h"

namespace internal::provider {

using ProxyHostDataSource = ObjectDataSource<ProxyHostTraits>;
using ProxyHostsDataSource = ListDataSource<ProxyHostTraits>;

std::unique_ptr<fw::datasource::DataSource> NewProxyHostDataSource();
std::unique_ptr<fw::datasource::DataSource> NewProxyHostsDataSource();

}  // namespace internal::provider
