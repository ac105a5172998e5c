// Operations on reports.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class ReportsAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
