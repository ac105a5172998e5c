// Operations on reports.
#pragma once

#include "quorvane/operation.h"

namespace quorvane {

#define QUORVANE_REPORTS_OPERATIONS(X)
QUORVANE_SERVICE(ReportsAPIService, QUORVANE_REPORTS_OPERATIONS)

}  // namespace quorvane
