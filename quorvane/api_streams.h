// Operations on streams.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class StreamsAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
