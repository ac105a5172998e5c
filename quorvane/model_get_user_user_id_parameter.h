// A user in a path: an id, or the word "me" for the token's own user.
#pragma once

#include <cstdint>
#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct GetUserUserIDParameter {
#define QUORVANE_ALTERNATIVES(X) X(Int64, std::int64_t) X(String, std::string)
  QUORVANE_UNION(GetUserUserIDParameter, OneOf, QUORVANE_ALTERNATIVES)
#undef QUORVANE_ALTERNATIVES
};

}  // namespace quorvane
