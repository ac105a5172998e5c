/*
 * Converts access lists between the server's replies and request bodies and the records kept in
 * the state. A reply gives only a hint of each password, so the resource's write looks for the
 * real one in the authorizations that the record already holds and carries it over. The record
 * must therefore still hold its planned or prior set when Write is called. The data source records
 * have no password to keep and are filled from the reply alone, hint included. Request bodies are
 * built from the record, passwords included, and so before Write replaces its sets.
 */
#include "internal/provider/models/access_list.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "quorvane/value.h"

namespace internal::provider::models {

namespace {

using fw::types::Bool;
using fw::types::Int64;
using fw::types::String;

// The first character of a text decoded from UTF-8 (U+FFFD for a byte that
// starts no valid sequence); none for the empty text.
std::optional<char32_t> FirstCharacter(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Decoding compares whole characters, not bytes: "é" and "è" share their first byte, C3, and
  // still differ.
  return quorvane::DecodeUTF8(text, 0).first;
}

// A current entry of the carry-over, as plain text.
struct authorizationCredential {
  // Both members are copies, so an entry stays valid when the set that it came from is replaced.
  std::string Username;
  std::string Password;

  // Whether a reply entry of user name `username` and hint `hint` may be this
  // one: the same user name byte for byte, and a password of the hint's byte
  // length and first character. An empty password fits the empty hint that
  // the server gives it, so that a configured "" is carried over.
  [[nodiscard]] bool matches(std::string_view username, std::string_view hint) const {
    // A fit is not proof: with the hint "s*****", both "secret" and "sesame" match, being six
    // bytes long and starting with "s". The caller settles such ties by using each entry once.
    return Username == username && Password.size() == hint.size() && FirstCharacter(Password) == FirstCharacter(hint);
  }
};

// An address missing from the reply becomes null rather than "", and
// AccessListAccessResource::Read turns null back into a missing one, so the difference survives
// the round trip.
String AddressOf(const quorvane::GetAccessLists200ResponseInnerClientsInnerAddress& address) {
  return address.String ? String::Value(*address.String) : String::Null();
}

// The members that every access-list record takes from a reply as they are.
template <class Reply>
void WriteScalars(const fw::Context& ctx, AccessListFields& record, const Reply* reply, fw::diag::Diagnostics& diags) {
  // Only members that need no earlier value are set here. The two sets are left alone, because the
  // resource still needs its current authorizations after this call.
  record.WriteObject(ctx, reply, diags);
  record.Name = String::Value(GetName(reply));
  record.PassAuth = Bool::Value(GetPassAuth(reply));
  record.SatisfyAny = Bool::Value(GetSatisfyAny(reply));
}

// A template, because the two reply types that fill this record are separate classes read through
// the same getters.
template <class Reply>
void WriteAccessList(AccessList& list, const fw::Context& ctx, const Reply* reply, fw::diag::Diagnostics& diags) {
  WriteScalars(ctx, list, reply, diags);
  list.Authorizations = Take(SetAccessListAuthorizationsFrom(ctx, GetItems(reply)), diags);
  list.Access = Take(SetAccessListAccessFrom(ctx, GetClients(reply)), diags);
}

// The list that a reply holds, or none.
template <class T>
const std::vector<T>* Listed(const std::optional<std::vector<T>>& list) {
  // The pointer borrows the vector inside the optional and must not outlive it.
  return list ? &*list : nullptr;
}

}  // namespace

void AccessListAuthorizationResource::Write(const fw::Context&,
                                            const quorvane::GetAccessLists200ResponseInnerItemsInner* item,
                                            fw::diag::Diagnostics&) {
  Username = String::Value(GetUsername(item));
  // The item offers only a hint, which must not be stored as the password.
  // SetAccessListAuthorizationResourcesFrom fills in the real one afterwards when it finds a
  // match; otherwise null stays.
  Password = String::Null();
}

quorvane::CreateAccessListRequestItemsInner AccessListAuthorizationResource::Read(const fw::Context&,
                                                                                  fw::diag::Diagnostics&) const {
  quorvane::CreateAccessListRequestItemsInner entry;
  entry.SetUsername(Username.ValueString());
  entry.SetPassword(Password.ValueString());
  return entry;
}

void AccessListAccessResource::Write(const fw::Context&,
                                     const quorvane::GetAccessLists200ResponseInnerClientsInner* client,
                                     fw::diag::Diagnostics&) {
  Address = AddressOf(GetAddress(client));
  Directive = String::Value(GetDirective(client));
}

quorvane::CreateAccessListRequestClientsInner AccessListAccessResource::Read(const fw::Context&,
                                                                             fw::diag::Diagnostics&) const {
  quorvane::GetAccessLists200ResponseInnerClientsInnerAddress address;
  // A null address leaves only the inner string unset; the address object itself is still put into
  // the rule.
  if (!Address.IsNull()) address.String = Address.ValueString();
  quorvane::CreateAccessListRequestClientsInner rule;
  rule.SetAddress(address);
  rule.SetDirective(Directive.ValueString());
  return rule;
}

void AccessListAuthorization::Write(const fw::Context& ctx,
                                    const quorvane::GetAccessLists200ResponseInnerItemsInner* item,
                                    fw::diag::Diagnostics& diags) {
  Id = Int64::Value(GetId(item));
  CreatedOn = String::Value(GetCreatedOn(item));
  ModifiedOn = String::Value(GetModifiedOn(item));
  Username = String::Value(GetUsername(item));
  // The hint is stored under its own name, so it cannot be mistaken for a password that could be
  // sent back.
  PasswordHint = String::Value(GetHint(item));
  Meta = Take(MapMetaFrom(ctx, GetMeta(item)), diags);
}

void AccessListAccess::Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInnerClientsInner* client,
                             fw::diag::Diagnostics& diags) {
  Id = Int64::Value(GetId(client));
  CreatedOn = String::Value(GetCreatedOn(client));
  ModifiedOn = String::Value(GetModifiedOn(client));
  Address = AddressOf(GetAddress(client));
  Directive = String::Value(GetDirective(client));
  Meta = Take(MapMetaFrom(ctx, GetMeta(client)), diags);
}

// Builds the resource's authorizations from the reply and gives each the password of the first
// unused current entry that fits. The reply decides which entries exist: a current entry that the
// server no longer lists is dropped.
std::pair<fw::types::Set, fw::diag::Diagnostics> SetAccessListAuthorizationResourcesFrom(const fw::Context& ctx,
                                                                                         const fw::types::Set& current,
                                                                                         const AccessListItems& items) {
  // The read's diagnostics are dropped: a null or unknown current set (after
  // an import) simply has nothing to carry.
  std::vector<authorizationCredential> candidates;
  for (const auto& entry : AccessListAuthorizationResourceElementsAs(ctx, current).first) {
    candidates.push_back({entry.Username.ValueString(), entry.Password.ValueString()});
  }
  fw::diag::Diagnostics diags;
  std::vector<AccessListAuthorizationResource> elements;
  // A reply without items counts as an empty list. value_or returns a copy, which the loop keeps
  // alive until it ends.
  for (const auto& item : items.value_or(AccessListItems::value_type{})) {
    AccessListAuthorizationResource element;
    element.Write(ctx, &item, diags);
    const auto match = std::find_if(candidates.begin(), candidates.end(), [&item](const auto& candidate) {
      return candidate.matches(item.GetUsername(), item.GetHint());
    });
    // Without a match the password stays null. If the record holds "secret" and the hint is now
    // "h******", the lengths 6 and 7 differ, so the outdated password is not carried over.
    if (match != candidates.end()) {
      element.Password = String::Value(match->Password);
      // Each entry serves one item. Take two entries for "ann", with "secret" and "sesame", and
      // two items hinted "s*****": the first item gets "secret", the second "sesame". Without the
      // erase both would get "secret" and one password would be lost. Which item gets which does
      // not matter, since the result is a set. The password is copied first because erasing
      // invalidates the iterator.
      candidates.erase(match);
    }
    elements.push_back(std::move(element));
  }
  auto set = Take(fw::types::SetValueFrom(ctx, AccessListAuthorizationResource::GetType(), elements), diags);
  return {std::move(set), std::move(diags)};
}

// Unlike authorizations, access rules come back in full, so no current set is needed.
std::pair<fw::types::Set, fw::diag::Diagnostics> SetAccessListAccessResourcesFrom(const fw::Context& ctx,
                                                                                  const AccessListClients& clients) {
  return SetOfWritten<AccessListAccessResource>(ctx, Listed(clients));
}

std::pair<fw::types::Set, fw::diag::Diagnostics> SetAccessListAuthorizationsFrom(const fw::Context& ctx,
                                                                                 const AccessListItems& items) {
  return SetOfWritten<AccessListAuthorization>(ctx, Listed(items));
}

std::pair<fw::types::Set, fw::diag::Diagnostics> SetAccessListAccessFrom(const fw::Context& ctx,
                                                                         const AccessListClients& clients) {
  return SetOfWritten<AccessListAccess>(ctx, Listed(clients));
}

std::pair<std::vector<AccessListAuthorizationResource>, fw::diag::Diagnostics>
AccessListAuthorizationResourceElementsAs(const fw::Context& ctx, const fw::types::Set& set) {
  return ElementsOf<AccessListAuthorizationResource>(ctx, set);
}

std::pair<std::vector<AccessListAccessResource>, fw::diag::Diagnostics> AccessListAccessResourceElementsAs(
    const fw::Context& ctx, const fw::types::Set& set) {
  return ElementsOf<AccessListAccessResource>(ctx, set);
}

void AccessListResource::Write(const fw::Context& ctx, const quorvane::CreateAccessList201Response* reply,
                               fw::diag::Diagnostics& diags) {
  WriteScalars(ctx, *this, reply, diags);
  // The current set is an argument and the target at once: its passwords are read before the
  // assignment replaces it. After a create or update it is the planned set, after a read the one
  // from the state.
  Authorizations = Take(SetAccessListAuthorizationResourcesFrom(ctx, Authorizations, GetItems(reply)), diags);
  Access = Take(SetAccessListAccessResourcesFrom(ctx, GetClients(reply)), diags);
}

template <class Body>
void AccessListResource::FillBody(const fw::Context& ctx, Body& body, fw::diag::Diagnostics& diags) const {
  // Both sets are sent whole, in updates too, not as a difference from the prior state. This is
  // why the record has to keep every password, even for entries that did not change.
  const auto authorizations = Take(AccessListAuthorizationResourceElementsAs(ctx, Authorizations), diags);
  const auto access = Take(AccessListAccessResourceElementsAs(ctx, Access), diags);
  body.SetName(Name.ValueString());
  body.SetSatisfyAny(SatisfyAny.ValueBool());
  body.SetPassAuth(PassAuth.ValueBool());
  body.SetItems(ReadEach(ctx, authorizations, diags));
  body.SetClients(ReadEach(ctx, access, diags));
}

quorvane::CreateAccessListRequest AccessListResource::ToCreateRequest(const fw::Context& ctx,
                                                                      fw::diag::Diagnostics& diags) const {
  quorvane::CreateAccessListRequest body;
  FillBody(ctx, body, diags);
  return body;
}

// The same content as a create body; the id is not part of it and goes into the request's path.
quorvane::UpdateAccessListRequest AccessListResource::ToUpdateRequest(const fw::Context& ctx,
                                                                      fw::diag::Diagnostics& diags) const {
  quorvane::UpdateAccessListRequest body;
  FillBody(ctx, body, diags);
  return body;
}

void AccessList::Write(const fw::Context& ctx, const quorvane::GetAccessLists200ResponseInner* reply,
                       fw::diag::Diagnostics& diags) {
  WriteAccessList(*this, ctx, reply, diags);
}

// Fills the same members as the overload above, so a list looks alike whichever reply type it came
// from.
void AccessList::Write(const fw::Context& ctx, const quorvane::CreateAccessList201Response* reply,
                       fw::diag::Diagnostics& diags) {
  WriteAccessList(*this, ctx, reply, diags);
}

}  // namespace internal::provider::models
