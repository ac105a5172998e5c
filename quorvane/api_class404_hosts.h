// Operations on 404 hosts.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class Class404HostsAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
