// Operations on proxy hosts.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class ProxyHostsAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
