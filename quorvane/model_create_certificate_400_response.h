// The error body of a status-400 reply; members it does not define are dropped.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_create_certificate_400_response_error.h"

namespace quorvane {

struct CreateCertificate400Response {
#define QUORVANE_MEMBERS(X) X(Error, "error", CreateCertificate400ResponseError, Optional)
  QUORVANE_RECORD(CreateCertificate400Response, Plain, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
