// The state of the user data sources: one user (also each element of the
// users list) with its permissions, and the list itself.
#pragma once

#include <vector>

#include "internal/provider/models/conversions.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner_permissions.h"

namespace internal::provider::models {

struct UserPermissions {
  fw::types::String AccessLists;
  fw::types::String Certificates;
  fw::types::String DeadHosts;
  fw::types::String ProxyHosts;
  fw::types::String RedirectionHosts;
  fw::types::String Streams;
  fw::types::String Visibility;

  static auto Attributes() {
    return fw::Fields(fw::Field("access_lists", &UserPermissions::AccessLists),
                      fw::Field("certificates", &UserPermissions::Certificates),
                      fw::Field("dead_hosts", &UserPermissions::DeadHosts),
                      fw::Field("proxy_hosts", &UserPermissions::ProxyHosts),
                      fw::Field("redirection_hosts", &UserPermissions::RedirectionHosts),
                      fw::Field("streams", &UserPermissions::Streams),
                      fw::Field("visibility", &UserPermissions::Visibility));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<UserPermissions>(); }

  // Fills the seven levels; an absent record gives empty texts.
  void Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerOwnerPermissions* permissions,
             fw::diag::Diagnostics& diags);
};

// The `permissions` object of a user.
std::pair<fw::types::Object, fw::diag::Diagnostics> ObjectUserPermissionsFrom(
    const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerOwnerPermissions& permissions);

struct User {
  fw::types::Int64 Id;
  fw::types::String CreatedOn;
  fw::types::String ModifiedOn;
  fw::types::String Name;
  fw::types::String Nickname;
  fw::types::String Email;
  fw::types::String Avatar;
  fw::types::Bool IsDisabled;
  fw::types::Set Roles;
  fw::types::Object Permissions;

  static auto Attributes() {
    return fw::Fields(fw::Field("id", &User::Id), fw::Field("created_on", &User::CreatedOn),
                      fw::Field("modified_on", &User::ModifiedOn), fw::Field("name", &User::Name),
                      fw::Field("nickname", &User::Nickname), fw::Field("email", &User::Email),
                      fw::Field("avatar", &User::Avatar), fw::Field("is_disabled", &User::IsDisabled),
                      fw::Field("roles", &User::Roles, fw::types::SetType(fw::types::StringType())),
                      fw::Field("permissions", &User::Permissions, UserPermissions::GetType()));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<User>(); }

  // Fills every attribute from the server's user (an absent one reads as
  // zeros); roles JSON null gives a null set, and permissions that the
  // reply does not carry a null object.
  void Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerOwner* user,
             fw::diag::Diagnostics& diags);
};

// The state of the users list data source.
using Users = ListOf<User, quorvane::GetAccessLists200ResponseInnerOwner, "users">;

}  // namespace internal::provider::models
