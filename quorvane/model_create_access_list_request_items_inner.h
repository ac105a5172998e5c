// An authorization entry of an access-list body.
#pragma once

#include <string>

#include "quorvane/internal/model.h"

namespace quorvane {

// Builds an entry from two optional strings, so the member list itself allows a username, a
// password, both or neither.
struct CreateAccessListRequestItemsInner {
#define QUORVANE_MEMBERS(X)                        \
  X(Username, "username", std::string, Optional)   \
  X(Password, "password", std::string, Optional)
  QUORVANE_RECORD(CreateAccessListRequestItemsInner, LenientExtras, QUORVANE_MEMBERS)
};
// Needs the member list again, which is why it is still defined after the struct closes.
QUORVANE_CONSTRUCTOR(CreateAccessListRequestItemsInner, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
