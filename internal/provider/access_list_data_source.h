// quorvane_access_list and quorvane_access_lists: one access list by its id,
// and all of them, each entry with the server's password hint.
#pragma once

#include "internal/provider/access_list_resource.h"

namespace internal::provider {

using AccessListDataSource = ObjectDataSource<AccessListTraits>;
using AccessListsDataSource = ListDataSource<AccessListTraits>;

std::unique_ptr<fw::datasource::DataSource> NewAccessListDataSource();
std::unique_ptr<fw::datasource::DataSource> NewAccessListsDataSource();

}  // namespace internal::provider
