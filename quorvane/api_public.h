// Public operations: the server's health with its version, and its API
// description, whose reply is handed over unread.
#pragma once

#include "quorvane/internal/operation.h"
#include "quorvane/model_health_200_response.h"

namespace quorvane {

#define QUORVANE_PUBLIC_OPERATIONS(X)                               \
  X(Health, ApiHealthRequest, One<Health200Response>(), Get("/"))   \
  X(Schema, ApiSchemaRequest, void(), Get("/schema").Accepting(""))
QUORVANE_SERVICE(PublicAPIService, QUORVANE_PUBLIC_OPERATIONS)

}  // namespace quorvane
