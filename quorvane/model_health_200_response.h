// The server's health answer.
#pragma once

#include <string>

#include "quorvane/internal/model.h"
#include "quorvane/model_health_200_response_version.h"

namespace quorvane {

// Lists the health reply's names, types and Required marks once, in a macro handed to
// QUORVANE_RECORD; the version is a nested record.
struct Health200Response {
#define QUORVANE_MEMBERS(X)                  \
  X(Status, "status", std::string, Required) \
  X(Version, "version", Health200ResponseVersion, Required)
  QUORVANE_RECORD(Health200Response, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
