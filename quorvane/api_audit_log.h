// Operations on the audit log. Its reply is one entry, not a list.
#pragma once

#include "quorvane/internal/operation.h"
#include "quorvane/model_get_audit_log_200_response.h"

namespace quorvane {

#define QUORVANE_AUDIT_LOG_OPERATIONS(X)                                                  \
  X(GetAuditLog, ApiGetAuditLogRequest, One<GetAuditLog200Response>(), Get("/audit-log"))
QUORVANE_SERVICE(AuditLogAPIService, QUORVANE_AUDIT_LOG_OPERATIONS)

}  // namespace quorvane
