// The expanded access list of a proxy host: the access list, or nothing for
// {}.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_create_access_list_201_response.h"

namespace quorvane {

struct GetProxyHosts200ResponseInnerAccessList {
#define QUORVANE_ALTERNATIVES(X) X(CreateAccessList201Response, ::quorvane::CreateAccessList201Response)
  QUORVANE_UNION(GetProxyHosts200ResponseInnerAccessList, OneOfOrEmpty, QUORVANE_ALTERNATIVES)
#undef QUORVANE_ALTERNATIVES
};

}  // namespace quorvane
