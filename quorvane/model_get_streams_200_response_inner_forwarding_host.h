// The host that a stream forwards to: a string.
#pragma once

#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct GetStreams200ResponseInnerForwardingHost {
#define QUORVANE_ALTERNATIVES(X) X(String, std::string)
  QUORVANE_UNION(GetStreams200ResponseInnerForwardingHost, AnyOf, QUORVANE_ALTERNATIVES)
#undef QUORVANE_ALTERNATIVES
};

}  // namespace quorvane
