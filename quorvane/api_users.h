// Operations on users. Three of them name the user by the id union (an id,
// or "me" for the token's own user), which is sent as it is, unchecked.
#pragma once

#include <cstdint>

#include "quorvane/internal/operation.h"
#include "quorvane/model_create_user_request.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner_permissions.h"
#include "quorvane/model_get_user_user_id_parameter.h"
#include "quorvane/model_login_as_user_200_response.h"
#include "quorvane/model_update_user_auth_request.h"
#include "quorvane/model_update_user_request.h"

namespace quorvane {

// Each row gives an operation's name, its request type, its result with the type of the path's
// user id in parentheses, the verb and path, and, where one is sent, the body type. LoginAsUser is
// a POST without a body type. DeleteUser, LoginAsUser and UpdateUserPermissions take a
// std::int64_t, so "me" cannot be passed to them; the rows with GetUserUserIDParameter accept both
// forms. The table is a single macro, so each line but the last must end in a backslash, and a //
// comment inside it would swallow the rows that follow.
#define QUORVANE_USERS_OPERATIONS(X)                                                                                 \
  X(CreateUser, ApiCreateUserRequest, One<GetAccessLists200ResponseInnerOwner>(), Post("/users"), CreateUserRequest) \
  X(DeleteUser, ApiDeleteUserRequest, bool(std::int64_t), Delete("/users/{userID}"))                                 \
  X(GetUser, ApiGetUserRequest, One<GetAccessLists200ResponseInnerOwner>(GetUserUserIDParameter),                    \
    Get("/users/{userID}").WithExpand())                                                                             \
  X(GetUsers, ApiGetUsersRequest, All<GetAccessLists200ResponseInnerOwner>(), Get("/users").WithExpand())            \
  X(LoginAsUser, ApiLoginAsUserRequest, One<LoginAsUser200Response>(std::int64_t), Post("/users/{userID}/login"))    \
  X(UpdateUser, ApiUpdateUserRequest, One<GetAccessLists200ResponseInnerOwner>(GetUserUserIDParameter),              \
    Put("/users/{userID}"), UpdateUserRequest)                                                                       \
  X(UpdateUserAuth, ApiUpdateUserAuthRequest, bool(GetUserUserIDParameter),                                          \
    Put("/users/{userID}/auth"), UpdateUserAuthRequest)                                                              \
  X(UpdateUserPermissions, ApiUpdateUserPermissionsRequest, bool(std::int64_t),                                      \
    Put("/users/{userID}/permissions"), GetAccessLists200ResponseInnerOwnerPermissions)
// Passes the whole table to the service macro, so an operation is added or changed in its row
// above. APIClient holds the resulting UsersAPIService as its UsersAPI member.
QUORVANE_SERVICE(UsersAPIService, QUORVANE_USERS_OPERATIONS)

}  // namespace quorvane
