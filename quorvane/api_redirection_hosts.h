// Operations on redirection hosts.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class RedirectionHostsAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
