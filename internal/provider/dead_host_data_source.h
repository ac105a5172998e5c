// quorvane_dead_host and quorvane_dead_hosts: one 404 host by its id, and all
// of them.
#pragma once

#include "internal/provider/dead_host_resource.h"

namespace internal::provider {

using DeadHostDataSource = ObjectDataSource<DeadHostTraits>;
using DeadHostsDataSource = ListDataSource<DeadHostTraits>;

std::unique_ptr<fw::datasource::DataSource> NewDeadHostDataSource();
std::unique_ptr<fw::datasource::DataSource> NewDeadHostsDataSource();

}  // namespace internal::provider
