// The body that creates an access list.
#pragma once

#include <string>
#include <vector>

#include "quorvane/internal/model.h"
#include "quorvane/model_create_access_list_request_clients_inner.h"
#include "quorvane/model_create_access_list_request_items_inner.h"

// The members that both access-list bodies have; `name` is P: required in
// the create body, optional in the update body.
#define QUORVANE_ACCESS_LIST_BODY_MEMBERS(X, P)                                     \
  X(Name, "name", std::string, P)                                                   \
  X(SatisfyAny, "satisfy_any", bool, Optional)                                      \
  X(PassAuth, "pass_auth", bool, Optional)                                          \
  X(Items, "items", std::vector<CreateAccessListRequestItemsInner>, Optional)       \
  X(Clients, "clients", std::vector<CreateAccessListRequestClientsInner>, Optional)

namespace quorvane {

struct CreateAccessListRequest {
#define QUORVANE_MEMBERS(X) QUORVANE_ACCESS_LIST_BODY_MEMBERS(X, Required) X(Meta, "meta", Object, Optional)
  QUORVANE_RECORD(CreateAccessListRequest, RequiredMembers, QUORVANE_MEMBERS)
};
QUORVANE_CONSTRUCTOR(CreateAccessListRequest, QUORVANE_MEMBERS)
#undef QUORVANE_MEMBERS

}  // namespace quorvane
