// The host report: how many hosts of each kind; other members are dropped.
#pragma once

#include <cstdint>

#include "quorvane/internal/model.h"

namespace quorvane {

struct ReportsHosts200Response {
#define QUORVANE_MEMBERS(X)                              \
  X(Proxy, "proxy", std::int64_t, Optional)              \
  X(Redirection, "redirection", std::int64_t, Optional)  \
  X(Stream, "stream", std::int64_t, Optional)            \
  X(Dead, "dead", std::int64_t, Optional)
  QUORVANE_RECORD(ReportsHosts200Response, Plain, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
