// The error object inside the status-400 error body.
#pragma once

#include <cstdint>
#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct CreateCertificate400ResponseError {
#define QUORVANE_MEMBERS(X)                 \
  X(Code, "code", std::int64_t, Required)   \
  X(Message, "message", std::string, Required)
  QUORVANE_RECORD(CreateCertificate400ResponseError, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
