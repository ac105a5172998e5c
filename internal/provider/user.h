// quorvane_user, quorvane_user_me and quorvane_users: one user by its id, the
// user that owns the provider's token, and all users, each read with its
// permissions.
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/user.h"

namespace internal::provider {

// The read operations of the user service, each with the user's permissions.
struct UserOperations {
  static constexpr auto kService = &quorvane::APIClient::UsersAPI;
  using Read = quorvane::ApiGetUserRequest;
  using List = quorvane::ApiGetUsersRequest;
  using DataSourceState = models::User;
  static constexpr std::string_view kPermissions = "permissions";
};

struct UserTraits : UserOperations {
  static constexpr ObjectOptions kOptions{
      .noun = "user", .nouns = "users", .suffix = "_user", .listSuffix = "_users", .expand = kPermissions};
  using ListState = models::Users;

  // The configured id, sent as it is (the server answers for 0 or a negative
  // id); no member when it is null.
  static quorvane::GetUserUserIDParameter PathParameter(const models::User& user);

  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

static_assert(lifecycle::DataSourceTraits<UserTraits> && lifecycle::ListTraits<UserTraits>);

// The same user record, read as "me" in place of an id.
struct UserMeTraits : UserOperations {
  static constexpr ObjectOptions kOptions{.noun = "user", .suffix = "_user_me", .expand = kPermissions};

  static quorvane::GetUserUserIDParameter PathParameter(const models::User& user);

  static fw::schema::Schema DataSourceSchema();
};

static_assert(lifecycle::DataSourceTraits<UserMeTraits>);

using UserDataSource = ObjectDataSource<UserTraits>;
using UserMeDataSource = ObjectDataSource<UserMeTraits>;
using UsersDataSource = ListDataSource<UserTraits>;

std::unique_ptr<fw::datasource::DataSource> NewUserDataSource();
std::unique_ptr<fw::datasource::DataSource> NewUserMeDataSource();
std::unique_ptr<fw::datasource::DataSource> NewUsersDataSource();

}  // namespace internal::provider
