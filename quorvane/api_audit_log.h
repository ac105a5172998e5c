// Operations on the audit log.
#pragma once

#include "quorvane/operation.h"

namespace quorvane {

#define QUORVANE_AUDIT_LOG_OPERATIONS(X)
QUORVANE_SERVICE(AuditLogAPIService, QUORVANE_AUDIT_LOG_OPERATIONS)

}  // namespace quorvane
