// quorvane_redirection_host and quorvane_redirection_hosts: one redirection
// host by its id, and all of them.
#pragma once

#include "internal/provider/redirection_host_resource.h"

namespace internal::provider {

using RedirectionHostDataSource = ObjectDataSource<RedirectionHostTraits>;
using RedirectionHostsDataSource = ListDataSource<RedirectionHostTraits>;

std::unique_ptr<fw::datasource::DataSource> NewRedirectionHostDataSource();
std::unique_ptr<fw::datasource::DataSource> NewRedirectionHostsDataSource();

}  // namespace internal::provider
