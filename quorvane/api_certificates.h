// Operations on certificates.
#pragma once

#include "quorvane/operation.h"
#include "quorvane/service.h"

namespace quorvane {

class CertificatesAPIService : public APIService {
 public:
  using APIService::APIService;
};

}  // namespace quorvane
