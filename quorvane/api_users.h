// Operations on users.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class UsersAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
