// The server's version number.
#pragma once

#include <cstdint>

#include "quorvane/internal/model.h"

namespace quorvane {

// Describes a version as three required 64-bit integers, so its parts compare as numbers, with 10
// above 9, and not as text.
struct Health200ResponseVersion {
#define QUORVANE_MEMBERS(X)                     \
  X(Major, "major", std::int64_t, Required)     \
  X(Minor, "minor", std::int64_t, Required)     \
  X(Revision, "revision", std::int64_t, Required)
  QUORVANE_RECORD(Health200ResponseVersion, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
