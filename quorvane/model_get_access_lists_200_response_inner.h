// One access list of the list operation's reply.
#pragma once

#include "quorvane/internal/model.h"
#include "quorvane/model_create_access_list_201_response.h"

namespace quorvane {

struct GetAccessLists200ResponseInner {
  QUORVANE_RECORD(GetAccessLists200ResponseInner, RequiredMembers, QUORVANE_ACCESS_LIST_MEMBERS)
};

}  // namespace quorvane
