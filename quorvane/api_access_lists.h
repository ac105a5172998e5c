// Operations on access lists.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class AccessListsAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
