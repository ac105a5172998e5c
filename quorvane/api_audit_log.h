// Operations on the audit log.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class AuditLogAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
