// One custom location of a proxy host, in the bodies and in the reply.
#pragma once

#include <cstdint>
#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

// Describes a location for requests and replies alike, with id optional so that a location can be
// sent before it has one.
struct GetProxyHosts200ResponseInnerLocationsInner {
// The four required rows hold inside an update body too, where the host's own forward members are
// optional: a location that is sent needs its full target.
#define QUORVANE_MEMBERS(X)                                \
  X(Id, "id", std::int64_t, Optional)                      \
  X(Path, "path", std::string, Required)                   \
  X(ForwardScheme, "forward_scheme", std::string, Required) \
  X(ForwardHost, "forward_host", std::string, Required)    \
  X(ForwardPort, "forward_port", std::int64_t, Required)   \
  X(ForwardPath, "forward_path", std::string, Optional)    \
  X(AdvancedConfig, "advanced_config", std::string, Optional)
  QUORVANE_RECORD(GetProxyHosts200ResponseInnerLocationsInner, RequiredMembers, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(GetProxyHosts200ResponseInnerLocationsInner, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
