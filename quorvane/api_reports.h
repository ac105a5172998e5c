// Operations on reports: how many hosts of each kind the server holds.
#pragma once

#include "quorvane/internal/operation.h"
#include "quorvane/model_reports_hosts_200_response.h"

namespace quorvane {

#define QUORVANE_REPORTS_OPERATIONS(X)                                                           \
  X(ReportsHosts, ApiReportsHostsRequest, One<ReportsHosts200Response>(), Get("/reports/hosts"))
QUORVANE_SERVICE(ReportsAPIService, QUORVANE_REPORTS_OPERATIONS)

}  // namespace quorvane
