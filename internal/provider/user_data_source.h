// quorvane_user, quorvane_user_me and quorvane_users: one user by its id, the
// user that owns the provider's token, and all users, each read with its
// permissions.
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/user.h"

namespace internal::provider {

struct UserKind {
  static constexpr KindNames kNames{.noun = "user", .nouns = "users", .suffix = "_user", .listSuffix = "_users"};
  using State = models::User;
  using ListState = models::Users;
  static constexpr auto kService = &quorvane::APIClient::UsersAPI;
  using Read = quorvane::ApiGetUserRequest;
  using List = quorvane::ApiGetUsersRequest;
  static constexpr std::string_view kExpand = "permissions";

  // The configured id, sent as it is (the server answers for 0 or a negative
  // id); no member when it is null.
  static quorvane::GetUserUserIDParameter Key(const models::User& user);

  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

// The same user record, read as "me" in place of an id.
struct UserMeKind : UserKind {
  static constexpr KindNames kNames{.noun = "user", .nouns = "users", .suffix = "_user_me", .listSuffix = "_users"};

  static quorvane::GetUserUserIDParameter Key(const models::User& user);

  static fw::schema::Schema DataSourceSchema();
};

using UserDataSource = ObjectDataSource<UserKind>;
using UserMeDataSource = ObjectDataSource<UserMeKind>;
using UsersDataSource = ListDataSource<UserKind>;

std::unique_ptr<fw::datasource::DataSource> NewUserDataSource();
std::unique_ptr<fw::datasource::DataSource> NewUserMeDataSource();
std::unique_ptr<fw::datasource::DataSource> NewUsersDataSource();

}  // namespace internal::provider
