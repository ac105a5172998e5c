// An access rule of an access-list body.
#pragma once

#include <string>

#include "quorvane/internal/model.h"
#include "quorvane/model_get_access_lists_200_response_inner_clients_inner_address.h"

namespace quorvane {

// Lists its two members once in a macro and hands that list to both the record and the
// constructor, so the two cannot disagree about a name or a type.
struct CreateAccessListRequestClientsInner {
#define QUORVANE_MEMBERS(X)                                                          \
  X(Address, "address", GetAccessLists200ResponseInnerClientsInnerAddress, Optional) \
  X(Directive, "directive", std::string, Optional)
  QUORVANE_RECORD(CreateAccessListRequestClientsInner, LenientExtras, QUORVANE_MEMBERS)
};
// The list is expanded a second time here, so its #undef has to come after this line.
QUORVANE_CONSTRUCTOR(CreateAccessListRequestClientsInner, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
