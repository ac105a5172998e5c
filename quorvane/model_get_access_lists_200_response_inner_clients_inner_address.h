// The address of an access rule: a string.
#pragma once

#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

struct GetAccessLists200ResponseInnerClientsInnerAddress {
#define QUORVANE_ALTERNATIVES(X) X(String, std::string)
  QUORVANE_UNION(GetAccessLists200ResponseInnerClientsInnerAddress, OneOf, QUORVANE_ALTERNATIVES)
#undef QUORVANE_ALTERNATIVES
};

}  // namespace quorvane
