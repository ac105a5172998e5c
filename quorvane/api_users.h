// Operations on users.
#pragma once

#include "quorvane/operation.h"

namespace quorvane {

#define QUORVANE_USERS_OPERATIONS(X)
QUORVANE_SERVICE(UsersAPIService, QUORVANE_USERS_OPERATIONS)

}  // namespace quorvane
