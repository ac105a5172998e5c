// A user's permission level for each area, as the server writes it; also the
// body of the permissions update.
#pragma once

#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct GetAccessLists200ResponseInnerOwnerPermissions {
#define QUORVANE_MEMBERS(X)                                     \
  X(Visibility, "visibility", std::string, Required)            \
  X(AccessLists, "access_lists", std::string, Required)         \
  X(DeadHosts, "dead_hosts", std::string, Required)             \
  X(ProxyHosts, "proxy_hosts", std::string, Required)           \
  X(RedirectionHosts, "redirection_hosts", std::string, Required) \
  X(Streams, "streams", std::string, Required)                  \
  X(Certificates, "certificates", std::string, Required)
  QUORVANE_RECORD(GetAccessLists200ResponseInnerOwnerPermissions, RequiredMembers, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS
};

}  // namespace quorvane
