// A certificate id: an integer or a string.
#pragma once

#include <cstdint>
#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct GetProxyHosts200ResponseInnerCertificateId {
#define QUORVANE_ALTERNATIVES(X) X(Int64, std::int64_t) X(String, std::string)
  QUORVANE_UNION(GetProxyHosts200ResponseInnerCertificateId, AnyOf, QUORVANE_ALTERNATIVES)
#undef QUORVANE_ALTERNATIVES
};

}  // namespace quorvane
