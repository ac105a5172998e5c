/*
 * Turns the server's user record into data source state. User::Write reads the plain values
 * through getters that take the pointer itself, then adds the roles and permissions with Take,
 * which also gets the diagnostics. The permissions go through ObjectUserPermissionsFrom, which has
 * a UserPermissions written and made into a framework object.
 */
#include "internal/provider/models/user.h"

namespace internal::provider::models {

namespace {

using fw::types::Bool;
using fw::types::Int64;
using fw::types::String;

}  // namespace

void UserPermissions::Write(const fw::Context&,
                            const quorvane::GetAccessLists200ResponseInnerOwnerPermissions* permissions,
                            fw::diag::Diagnostics&) {
  AccessLists = String::Value(GetAccessLists(permissions));
  Certificates = String::Value(GetCertificates(permissions));
  DeadHosts = String::Value(GetDeadHosts(permissions));
  ProxyHosts = String::Value(GetProxyHosts(permissions));
  RedirectionHosts = String::Value(GetRedirectionHosts(permissions));
  Streams = String::Value(GetStreams(permissions));
  Visibility = String::Value(GetVisibility(permissions));
}

std::pair<fw::types::Object, fw::diag::Diagnostics> ObjectUserPermissionsFrom(
    const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerOwnerPermissions& permissions) {
  return ObjectOfWritten<UserPermissions>(ctx, permissions);
}

void User::Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerOwner* user,
                 fw::diag::Diagnostics& diags) {
  Id = Int64::Value(GetId(user));
  CreatedOn = String::Value(GetCreatedOn(user));
  ModifiedOn = String::Value(GetModifiedOn(user));
  Name = String::Value(GetName(user));
  Nickname = String::Value(GetNickname(user));
  Email = String::Value(GetEmail(user));
  Avatar = String::Value(GetAvatar(user));
  IsDisabled = Bool::Value(GetIsDisabled(user));
  Roles = Take(SetOfStringsFrom(ctx, GetRoles(user)), diags);
  // Unlike the getters above, the next line dereferences `user` itself, so it has to stay behind
  // this test.
  if (HasPermissions(user)) {
    Permissions = Take(ObjectUserPermissionsFrom(ctx, user->GetPermissions()), diags);
  } else {
    // A null object still carries its attribute types, which must match those declared for
    // `permissions` in User::Attributes.
    Permissions = fw::types::Object::Null(UserPermissions::GetType());
  }
}

}  // namespace internal::provider::models
