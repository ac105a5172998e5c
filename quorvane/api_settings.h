// Operations on settings.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class SettingsAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
