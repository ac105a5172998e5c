// Operations on access lists.
#pragma once

#include "quorvane/operation.h"

namespace quorvane {

#define QUORVANE_ACCESS_LISTS_OPERATIONS(X)
QUORVANE_SERVICE(AccessListsAPIService, QUORVANE_ACCESS_LISTS_OPERATIONS)

}  // namespace quorvane
