// One entry of the server's audit log.
#pragma once

#include <cstdint>
#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

// Describes one log entry as a flat record of eight required members, with meta as its free-form
// part.
struct GetAuditLog200Response {
// Neither object_type nor action has a pattern, so this list does not limit them to known values,
// and a reader needs a branch for unfamiliar ones.
#define QUORVANE_MEMBERS(X)                                \
  X(Id, "id", std::int64_t, Required)                      \
  X(CreatedOn, "created_on", std::string, Required)        \
  X(ModifiedOn, "modified_on", std::string, Required)      \
  X(UserId, "user_id", std::int64_t, Required)             \
  X(ObjectType, "object_type", std::string, Required)      \
  X(ObjectId, "object_id", std::int64_t, Required)         \
  X(Action, "action", std::string, Required)               \
  X(Meta, "meta", Object, Required)
  QUORVANE_RECORD(GetAuditLog200Response, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
