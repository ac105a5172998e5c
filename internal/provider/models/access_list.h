// The state of an access list: the resource's record, which keeps the
// configured basic-auth passwords, and the data sources' records, which show
// the server's password hints instead.
#pragma once

#include <optional>
#include <vector>

#include "internal/provider/models/object.h"
#include "quorvane/model_create_access_list_201_response.h"
#include "quorvane/model_create_access_list_request.h"
#include "quorvane/model_get_access_lists_200_response_inner.h"
#include "quorvane/model_update_access_list_request.h"

namespace internal::provider::models {

using AccessListItems = std::optional<std::vector<quorvane::GetAccessLists200ResponseInnerItemsInner>>;
using AccessListClients = std::optional<std::vector<quorvane::GetAccessLists200ResponseInnerClientsInner>>;

// One basic-auth entry of the resource.
struct AccessListAuthorizationResource {
  fw::types::String Username;
  fw::types::String Password;

  static auto Attributes() {
    return fw::Fields(fw::Field("username", &AccessListAuthorizationResource::Username),
                      fw::Field("password", &AccessListAuthorizationResource::Password));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<AccessListAuthorizationResource>(); }

  // The item's user name; the password null, since the server never tells it.
  void Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerItemsInner* item,
             fw::diag::Diagnostics& diags);
  // The entry of a request body: both members, "" for a null or unknown value.
  [[nodiscard]] quorvane::CreateAccessListRequestItemsInner Read(const fw::Context& ctx,
                                                                 fw::diag::Diagnostics& diags) const;
};

// One address rule of the resource.
struct AccessListAccessResource {
  fw::types::String Address;
  fw::types::String Directive;

  static auto Attributes() {
    return fw::Fields(fw::Field("address", &AccessListAccessResource::Address),
                      fw::Field("directive", &AccessListAccessResource::Directive));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<AccessListAccessResource>(); }

  // Both members; an address the server gives as null stays null.
  void Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerClientsInner* client,
             fw::diag::Diagnostics& diags);
  // The rule of a request body; a null address gives a wrapper holding none.
  [[nodiscard]] quorvane::CreateAccessListRequestClientsInner Read(const fw::Context& ctx,
                                                                   fw::diag::Diagnostics& diags) const;
};

// One basic-auth entry as the data sources show it: with the hint, never the
// password.
struct AccessListAuthorization {
  fw::types::Int64 Id;
  fw::types::String CreatedOn;
  fw::types::String ModifiedOn;
  fw::types::Map Meta;
  fw::types::String Username;
  fw::types::String PasswordHint;

  static auto Attributes() {
    return fw::Fields(fw::Field("id", &AccessListAuthorization::Id),
                      fw::Field("created_on", &AccessListAuthorization::CreatedOn),
                      fw::Field("modified_on", &AccessListAuthorization::ModifiedOn),
                      fw::Field("meta", &AccessListAuthorization::Meta, fw::types::MapType(fw::types::StringType())),
                      fw::Field("username", &AccessListAuthorization::Username),
                      fw::Field("password_hint", &AccessListAuthorization::PasswordHint));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<AccessListAuthorization>(); }

  void Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerItemsInner* item,
             fw::diag::Diagnostics& diags);
};

// One address rule as the data sources show it.
struct AccessListAccess {
  fw::types::Int64 Id;
  fw::types::String CreatedOn;
  fw::types::String ModifiedOn;
  fw::types::Map Meta;
  fw::types::String Address;
  fw::types::String Directive;

  static auto Attributes() {
    return fw::Fields(fw::Field("id", &AccessListAccess::Id), fw::Field("created_on", &AccessListAccess::CreatedOn),
                      fw::Field("modified_on", &AccessListAccess::ModifiedOn),
                      fw::Field("meta", &AccessListAccess::Meta, fw::types::MapType(fw::types::StringType())),
                      fw::Field("address", &AccessListAccess::Address),
                      fw::Field("directive", &AccessListAccess::Directive));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<AccessListAccess>(); }

  void Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerClientsInner* client,
             fw::diag::Diagnostics& diags);
};

// The entries of a reply with the passwords carried over from `current` (the
// plan or the prior state): an entry takes the password of the first unused
// current entry of the same user name whose password has the hint's byte
// length and first character; each current entry serves one reply entry at
// most, and an entry that none fits keeps a null password. An empty password
// fits an empty hint. No entries give a known empty set.
std::pair<fw::types::Set, fw::diag::Diagnostics> SetAccessListAuthorizationResourcesFrom(const fw::Context& ctx,
                                                                                         const fw::types::Set& current,
                                                                                         const AccessListItems& items);
// The rules of a reply as a known set; none give an empty set.
std::pair<fw::types::Set, fw::diag::Diagnostics> SetAccessListAccessResourcesFrom(const fw::Context& ctx,
                                                                                  const AccessListClients& clients);
std::pair<fw::types::Set, fw::diag::Diagnostics> SetAccessListAuthorizationsFrom(const fw::Context& ctx,
                                                                                 const AccessListItems& items);
std::pair<fw::types::Set, fw::diag::Diagnostics> SetAccessListAccessFrom(const fw::Context& ctx,
                                                                         const AccessListClients& clients);
// The elements of a set in its order: none for a null set, none and an error
// for an unknown one.
std::pair<std::vector<AccessListAuthorizationResource>, fw::diag::Diagnostics>
AccessListAuthorizationResourceElementsAs(const fw::Context& ctx, const fw::types::Set& set);
std::pair<std::vector<AccessListAccessResource>, fw::diag::Diagnostics> AccessListAccessResourceElementsAs(
    const fw::Context& ctx, const fw::types::Set& set);

// The ten attributes that the resource's and the data sources' records
// share; the element types of the two sets are each record's own.
struct AccessListFields : ObjectAttributes {
  fw::types::String Name;
  fw::types::Set Authorizations;
  fw::types::Set Access;
  fw::types::Bool PassAuth;
  fw::types::Bool SatisfyAny;
};

// The attribute table of those fields, the sets typed by the given records.
template <class Authorization, class Access>
auto AccessListAttributes() {
  using R = AccessListFields;
  return std::tuple_cat(ObjectAttributes::Attributes(),
                        fw::Fields(fw::Field("name", &R::Name),
                                   fw::Field("authorizations", &R::Authorizations,
                                             fw::types::SetType(Authorization::GetType())),
                                   fw::Field("access", &R::Access, fw::types::SetType(Access::GetType())),
                                   fw::Field("pass_auth", &R::PassAuth), fw::Field("satisfy_any", &R::SatisfyAny)));
}

// The state of the access-list resource.
struct AccessListResource : AccessListFields {
  static auto Attributes() { return AccessListAttributes<AccessListAuthorizationResource, AccessListAccessResource>(); }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<AccessListResource>(); }

  // Fills every attribute from the reply (an absent one reads as zeros); the
  // passwords come from the record's current authorizations.
  void Write(const fw::Context& ctx, const quorvane::CreateAccessList201Response* reply, fw::diag::Diagnostics& diags);
  // The bodies of the planned list; both carry every member they have, empty
  // lists included.
  [[nodiscard]] quorvane::CreateAccessListRequest ToCreateRequest(const fw::Context& ctx,
                                                                  fw::diag::Diagnostics& diags) const;
  [[nodiscard]] quorvane::UpdateAccessListRequest ToUpdateRequest(const fw::Context& ctx,
                                                                  fw::diag::Diagnostics& diags) const;

 private:
  template <class Body>
  void FillBody(const fw::Context& ctx, Body& body, fw::diag::Diagnostics& diags) const;
};

// The state of the single data source and each element of the list one.
struct AccessList : AccessListFields {
  static auto Attributes() { return AccessListAttributes<AccessListAuthorization, AccessListAccess>(); }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<AccessList>(); }

  // Fills every attribute from the reply (an absent one reads as zeros).
  void Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInner* reply,
             fw::diag::Diagnostics& diags);
  // The same from the get-one reply, which has the same members.
  void Write(const fw::Context& ctx, const quorvane::CreateAccessList201Response* reply, fw::diag::Diagnostics& diags);
};

// The state of the list data source.
using AccessLists = ListOf<AccessList, quorvane::GetAccessLists200ResponseInner, "access_lists">;

}  // namespace internal::provider::models
