// The access-list state models: replies into Terraform values with the
// passwords carried over, plans into request bodies.
#include <gtest/gtest.h>

#include <algorithm>

#include "internal/provider/models/access_list.h"

namespace {

using namespace internal::provider::models;
using fw::types::Bool;
using fw::types::Int64;
using fw::types::Set;
using fw::types::String;

const fw::Context ctx;

// The server's side of the tests: passwords come back empty, with a hint of the first character
// and asterisks in their place. It also holds an empty and a filled meta, a null address, and a
// member the models do not know, which decoding has to tolerate.
const char* const kReply = R"({
  "id": 7, "created_on": "2024-05-01T12:00:00.000Z", "modified_on": "2024-05-02T08:30:00.000Z",
  "owner_user_id": 2, "name": "staff", "satisfy_any": true, "pass_auth": false, "meta": {"note": "x"},
  "items": [
    {"id": 11, "created_on": "c11", "modified_on": "m11", "access_list_id": 7, "username": "alice",
     "password": "", "hint": "s*****", "meta": {}},
    {"id": 12, "created_on": "c12", "modified_on": "m12", "access_list_id": 7, "username": "bob",
     "password": "", "hint": "ñ*****", "meta": {"k": 1}}
  ],
  "clients": [
    {"id": 21, "created_on": "c21", "modified_on": "m21", "access_list_id": 7, "address": "10.0.0.0/8",
     "directive": "allow", "meta": {}},
    {"id": 22, "created_on": "c22", "modified_on": "m22", "access_list_id": 7, "address": null,
     "directive": "deny", "meta": {}}
  ],
  "unknown_member": true
})";

// The reply type is a parameter because the same text is also decoded as an element of the list
// reply. A failed decode marks the test as failed but still returns the reply, so the caller runs
// on.
template <class Reply = quorvane::CreateAccessList201Response>
Reply Decoded(const std::string& text = kReply) {
  Reply reply;
  const auto err = reply.UnmarshalJSON(text);
  EXPECT_FALSE(err) << err.Error();
  return reply;
}

// A basic-auth entry as (user name, password or none for null).
using Entry = std::pair<std::string, std::optional<std::string>>;

Set Authorizations(const std::vector<Entry>& entries) {
  std::vector<AccessListAuthorizationResource> elements;
  elements.reserve(entries.size());
  for (const auto& [username, password] : entries) {
    elements.push_back({String::Value(username), password ? String::Value(*password) : String::Null()});
  }
  auto [set, diags] = fw::types::SetValueFrom(ctx, AccessListAuthorizationResource::GetType(), elements);
  EXPECT_TRUE(diags.empty());
  return set;
}

// The entries of an authorizations set, sorted; a known set is required.
std::vector<Entry> EntriesOf(const Set& set) {
  // These checks do not stop the helper; they mark the calling test as failed and the reading goes
  // on.
  EXPECT_FALSE(set.IsNull());
  EXPECT_FALSE(set.IsUnknown());
  auto [elements, diags] = AccessListAuthorizationResourceElementsAs(ctx, set);
  EXPECT_TRUE(diags.empty());
  std::vector<Entry> out;
  for (const auto& e : elements) {
    // A user name has to be present in each element, while a password may be null but not unknown.
    EXPECT_FALSE(e.Username.IsNull());
    EXPECT_FALSE(e.Password.IsUnknown());
    out.emplace_back(e.Username.ValueString(),
                     e.Password.IsNull() ? std::nullopt : std::optional<std::string>(e.Password.ValueString()));
  }
  // A set has no order to rely on, so callers compare sorted lists. For equal user names, an entry
  // without a password sorts before one that has it, and expected lists must follow the same
  // order.
  std::sort(out.begin(), out.end());
  return out;
}

// Reply items of the given user names and hints.
AccessListItems Items(const std::vector<std::pair<std::string, std::string>>& items) {
  // Starts with a list that is present but empty. Without std::in_place the optional would hold
  // nothing, and the push_back below would have no vector to act on.
  AccessListItems out(std::in_place);
  for (const auto& [username, hint] : items) {
    // Other members of the item stay unset, since the matching under test needs just the name and
    // the hint.
    quorvane::GetAccessLists200ResponseInnerItemsInner item;
    item.SetUsername(username);
    item.SetHint(hint);
    out->push_back(std::move(item));
  }
  return out;
}

TEST(AccessListResourceWrite, EveryAttributeFromTheReply) {
  AccessListResource list;
  // The passwords have to be in the record before Write, because the reply holds none. Write reads
  // the old set for candidates and then replaces it.
  list.Authorizations = Authorizations({{"bob", "ñandú"}, {"alice", "secret"}});
  fw::diag::Diagnostics diags;
  const auto reply = Decoded();
  list.Write(ctx, &reply, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(list.Id, Int64::Value(7));
  EXPECT_EQ(list.CreatedOn, String::Value("2024-05-01T12:00:00.000Z"));
  EXPECT_EQ(list.ModifiedOn, String::Value("2024-05-02T08:30:00.000Z"));
  EXPECT_EQ(list.OwnerUserId, Int64::Value(2));
  EXPECT_EQ(list.Name, String::Value("staff"));
  EXPECT_EQ(list.SatisfyAny, Bool::Value(true));
  EXPECT_EQ(list.PassAuth, Bool::Value(false));
  EXPECT_EQ(list.Meta.Elements().at("note").AsString(), "x");
  // The hint for bob is "ñ" and five asterisks, 2 + 5 = 7 bytes, and "ñandú" is 7 bytes long too,
  // so that password is carried over.
  EXPECT_EQ(EntriesOf(list.Authorizations), (std::vector<Entry>{{"alice", "secret"}, {"bob", "ñandú"}}));

  auto [access, adiags] = AccessListAccessResourceElementsAs(ctx, list.Access);
  EXPECT_TRUE(adiags.empty());
  ASSERT_EQ(access.size(), 2U);
  // Sorted by directive, "allow" before "deny", to give the two rules fixed places for the checks
  // below.
  std::sort(access.begin(), access.end(),
            [](const auto& a, const auto& b) { return a.Directive.ValueString() < b.Directive.ValueString(); });
  EXPECT_EQ(access[0].Address, String::Value("10.0.0.0/8"));
  EXPECT_EQ(access[0].Directive, String::Value("allow"));
  EXPECT_TRUE(access[1].Address.IsNull()) << "a null address stays null";
  EXPECT_EQ(access[1].Directive, String::Value("deny"));

  // The record is the resource's state: it converts to its object type.
  auto [object, odiags] = fw::types::ObjectValueFrom(ctx, AccessListResource::GetType(), list);
  EXPECT_FALSE(object.IsUnknown());
  EXPECT_TRUE(odiags.empty());
}

// An empty list, a JSON null and a missing member all have to give the same result: sets that are
// known and empty. A null set would differ from an empty set in a configuration and show up as a
// change.
TEST(AccessListResourceWrite, MissingListsGiveKnownEmptySets) {
  for (const char* member : {R"("items": [], "clients": [])", R"("items": null, "clients": null)", ""}) {
    std::string text = R"({"id": 1, "created_on": "", "modified_on": "", "owner_user_id": 1, "name": "n",
                           "satisfy_any": false, "pass_auth": false, "meta": null)";
    // The comma is added just when there is a member to follow it, as a trailing comma would not
    // be valid JSON.
    text += std::string(*member ? ", " : "") + member + "}";
    AccessListResource list;
    fw::diag::Diagnostics diags;
    const auto reply = Decoded(text);
    list.Write(ctx, &reply, diags);
    EXPECT_TRUE(diags.empty()) << member;
    EXPECT_TRUE(EntriesOf(list.Authorizations).empty()) << member;
    EXPECT_FALSE(list.Access.IsNull()) << member;
    EXPECT_TRUE(list.Access.Elements().empty()) << member;
    // Even an empty set has to carry its element type, or it would not fit the record's object
    // type.
    EXPECT_EQ(list.Access.ElementType(), AccessListAccessResource::GetType());
    EXPECT_TRUE(list.Meta.IsNull()) << member;
  }

  AccessListResource list;
  // A value set beforehand shows whether Write really touches the attribute when there is no
  // reply.
  list.Name = String::Value("kept?");
  fw::diag::Diagnostics diags;
  // Without a reply the record gets zero values: 0, the empty text and false, with empty sets and
  // a null meta.
  list.Write(ctx, nullptr, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(list.Id, Int64::Value(0));
  EXPECT_EQ(list.Name, String::Value("")) << "every attribute is overwritten";
  EXPECT_EQ(list.PassAuth, Bool::Value(false));
  EXPECT_TRUE(EntriesOf(list.Authorizations).empty());
  EXPECT_TRUE(list.Access.Elements().empty());
  EXPECT_TRUE(list.Meta.IsNull());
}

// A held password goes to a reply item when the user name is identical, the password has as many
// bytes as the hint, and the first characters agree. For example "secret" has 6 bytes and fits
// "s*****", but not "s****" with 5 or "x*****". An item that finds no match gets null.
TEST(AccessListPasswordCarryOver, MatchesByUserNameByteLengthAndFirstCharacter) {
  struct Case {
    const char* what;
    std::vector<Entry> current;
    std::vector<std::pair<std::string, std::string>> items;  // user name, hint
    std::vector<Entry> want;
  };
  // Three bytes long. With "ab" after it the password has 5 bytes, as has the hint of one invalid
  // byte and four asterisks. That byte decodes to U+FFFD, so the first characters agree as well.
  // The lone \xC3 in an earlier case decodes the same way and so is not "ñ", although its hint has
  // the right 7 bytes.
  const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
  // Several cases hold two entries for one user name. A password is used up once an item has taken
  // it, so with "abc" alone and two items hinting "a**", one stays null; with "abc" and "axy" each
  // item gets one.
  for (const Case& k : std::vector<Case>{
           {"same user, length and first character",
            {{"alice", "secret"}},
            {{"alice", "s*****"}},
            {{"alice", "secret"}}},
           {"each item gets the password of its own length",
            {{"a", "abc"}, {"a", "abcdef"}},
            {{"a", "a*****"}, {"a", "a**"}},
            {{"a", "abc"}, {"a", "abcdef"}}},
           {"the same, in the other reply order",
            {{"a", "abc"}, {"a", "abcdef"}},
            {{"a", "a**"}, {"a", "a*****"}},
            {{"a", "abc"}, {"a", "abcdef"}}},
           {"another user name is not taken", {{"bob", "secret"}}, {{"alice", "s*****"}}, {{"alice", std::nullopt}}},
           {"user names differ in case", {{"Alice", "secret"}}, {{"alice", "s*****"}}, {{"alice", std::nullopt}}},
           {"another length", {{"alice", "secret"}}, {{"alice", "s****"}}, {{"alice", std::nullopt}}},
           {"another first character", {{"alice", "secret"}}, {{"alice", "x*****"}}, {{"alice", std::nullopt}}},
           // "ñandú" has 5 characters in 7 bytes.
           {"a multi-byte first character", {{"bob", "ñandú"}}, {{"bob", "ñ*****"}}, {{"bob", "ñandú"}}},
           {"as many characters but fewer bytes", {{"bob", "ñandú"}}, {{"bob", "ñ****"}}, {{"bob", std::nullopt}}},
           {"the first byte alone is no character",
            {{"bob", "ñandú"}},
            {{"bob", "\xC3******"}},
            {{"bob", std::nullopt}}},
           {"multi-byte characters after the first", {{"carl", "p€ss"}}, {{"carl", "p*****"}}, {{"carl", "p€ss"}}},
           {"an invalid byte reads as U+FFFD",
            {{"dan", replacement + "ab"}},
            {{"dan", "\xFF****"}},
            {{"dan", replacement + "ab"}}},
           {"an empty password fits the empty hint", {{"eve", ""}}, {{"eve", ""}}, {{"eve", ""}}},
           {"an empty password fits no other hint", {{"eve", ""}}, {{"eve", "*"}}, {{"eve", std::nullopt}}},
           {"a password fits no empty hint", {{"eve", "x"}}, {{"eve", ""}}, {{"eve", std::nullopt}}},
           {"a candidate serves one item: the first in reply order",
            {{"a", "abc"}},
            {{"a", "a**"}, {"a", "a**"}},
            {{"a", std::nullopt}, {"a", "abc"}}},
           {"the second item takes another candidate that fits",
            {{"a", "abc"}, {"a", "axy"}},
            {{"a", "a**"}, {"a", "a**"}},
            {{"a", "abc"}, {"a", "axy"}}},
           {"items without a candidate keep null",
            {{"alice", "secret"}},
            {{"zed", "z"}, {"alice", "s*****"}},
            {{"alice", "secret"}, {"zed", std::nullopt}}},
       }) {
    auto [set, diags] = SetAccessListAuthorizationResourcesFrom(ctx, Authorizations(k.current), Items(k.items));
    EXPECT_TRUE(diags.empty()) << k.what;
    // The expected entries are sorted like those of EntriesOf, which lets the table list them in
    // any order.
    auto want = k.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(EntriesOf(set), want) << k.what;
  }
}

TEST(AccessListPasswordCarryOver, NothingToCarryAfterAnImport) {
  // The hints look like real ones, so it is the lack of candidates, not a mismatch, that leaves
  // the passwords null.
  const auto items = Items({{"alice", "s*****"}, {"bob", "b"}});
  const std::vector<Entry> unmatched{{"alice", std::nullopt}, {"bob", std::nullopt}};
  // A default-constructed, a null and an unknown set all count as having no candidates. The
  // unknown one in particular must not turn into an error.
  for (const Set& current : {Set(), Set::Null(AccessListAuthorizationResource::GetType()),
                             Set::Unknown(AccessListAuthorizationResource::GetType())}) {
    auto [set, diags] = SetAccessListAuthorizationResourcesFrom(ctx, current, items);
    EXPECT_TRUE(diags.empty()) << "the current set's read is not reported";
    EXPECT_EQ(EntriesOf(set), unmatched);
  }
  // A current entry whose password is unknown stands for "".
  AccessListAuthorizationResource pending{String::Value("bob"), String::Unknown()};
  // The vector of one record is built in braces, and `.first` takes the set and leaves its
  // diagnostics aside.
  auto current = fw::types::SetValueFrom(ctx, AccessListAuthorizationResource::GetType(), std::vector{pending}).first;
  EXPECT_EQ(EntriesOf(SetAccessListAuthorizationResourcesFrom(ctx, current, Items({{"bob", ""}})).first),
            (std::vector<Entry>{{"bob", ""}}));
}

// A plan as the framework reads it: defaults in place, computed values unknown.
AccessListResource Plan() {
  AccessListResource plan;
  // The server assigns these values, so they stay unknown until a reply has been written into the
  // record.
  plan.Id = plan.OwnerUserId = Int64::Unknown();
  plan.CreatedOn = plan.ModifiedOn = String::Unknown();
  plan.Meta = fw::types::Map::Unknown(fw::types::StringType());
  plan.Name = String::Value("staff & <friends>");
  plan.Authorizations = Authorizations({{"alice", "s3cret"}});
  AccessListAccessResource rule{String::Value("192.168.0.0/16"), String::Value("allow")};
  plan.Access = fw::types::SetValueFrom(ctx, AccessListAccessResource::GetType(), std::vector{rule}).first;
  // Null on purpose: the request body has to turn it into false.
  plan.PassAuth = Bool::Null();
  plan.SatisfyAny = Bool::Value(true);
  return plan;
}

// Create and update send the same body, so one expected text serves both. Its members are in
// alphabetical order, since the comparison is on the exact bytes.
TEST(AccessListBodies, CreateAndUpdateWireForms) {
  fw::diag::Diagnostics diags;
  const AccessListResource plan = Plan();
  const std::string members =
      R"("clients":[{"address":"192.168.0.0/16","directive":"allow"}],"items":[{"password":"s3cret","username":"alice"}],)"
      R"("name":"staff \u0026 \u003cfriends\u003e","pass_auth":false,"satisfy_any":true})";
  EXPECT_EQ(plan.ToCreateRequest(ctx, diags).MarshalJSON().first, "{" + members);
  EXPECT_EQ(plan.ToUpdateRequest(ctx, diags).MarshalJSON().first, "{" + members);
  EXPECT_TRUE(diags.empty());

  // Nothing configured: empty lists and false are sent, never left out.
  AccessListResource bare;
  // A typed null set, while Access keeps its default. Both have to end up as an empty list in the
  // body.
  bare.Authorizations = Set::Null(AccessListAuthorizationResource::GetType());
  for (const auto& body :
       {bare.ToCreateRequest(ctx, diags).MarshalJSON().first, bare.ToUpdateRequest(ctx, diags).MarshalJSON().first}) {
    EXPECT_EQ(body, R"({"clients":[],"items":[],"name":"","pass_auth":false,"satisfy_any":false})");
  }
  EXPECT_TRUE(diags.empty());
}

TEST(AccessListBodies, ElementsWithNullOrUnknownValues) {
  fw::diag::Diagnostics diags;
  // The user name and the password both fall back to the empty text, whether the value is null or
  // unknown.
  const auto entry = AccessListAuthorizationResource{String::Null(), String::Unknown()}.Read(ctx, diags);
  EXPECT_EQ(entry.MarshalJSON().first, R"({"password":"","username":""})");

  // Unlike a null address, an unknown one is sent as the empty text. A null directive becomes
  // empty too.
  const auto unknown = AccessListAccessResource{String::Unknown(), String::Null()}.Read(ctx, diags);
  EXPECT_EQ(unknown.MarshalJSON().first, R"({"address":"","directive":""})");
  // A null address gives a wrapper holding none, which cannot be encoded.
  const auto null = AccessListAccessResource{String::Null(), String::Value("deny")}.Read(ctx, diags);
  // Has to hold before the address is read. The member counts as present although the wrapper
  // inside it carries no text.
  ASSERT_TRUE(null.HasAddress());
  EXPECT_FALSE(null.GetAddress().String.has_value());
  EXPECT_TRUE(diags.empty());
}

// An unknown set cannot be read into a list. Each of the two adds one error to the diagnostics,
// but the body is still built with its other values and with empty lists.
TEST(AccessListBodies, UnknownSetsStillGiveABody) {
  AccessListResource plan = Plan();
  plan.Authorizations = Set::Unknown(AccessListAuthorizationResource::GetType());
  plan.Access = Set::Unknown(AccessListAccessResource::GetType());
  fw::diag::Diagnostics diags;
  const auto body = plan.ToCreateRequest(ctx, diags);
  EXPECT_EQ(diags.ErrorsCount(), 2U);
  EXPECT_EQ(body.GetName(), "staff & <friends>");
  // The lists have to be present, as the checks that follow dereference them.
  ASSERT_TRUE(body.HasItems());
  EXPECT_TRUE(body.GetItems()->empty());
  ASSERT_TRUE(body.HasClients());
  EXPECT_TRUE(body.GetClients()->empty());
}

// The elements of a set of records that have ids, by id.
template <class T>
std::vector<T> ById(const Set& set) {
  // Works for any record type with an Id. The diagnostics are checked here so that callers can use
  // the list directly.
  auto [list, diags] = ElementsOf<T>(ctx, set);
  EXPECT_TRUE(diags.empty());
  // Sorting by id gives each element a fixed index, since the order within a set is not to be
  // relied on.
  std::sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.Id.ValueInt64() < b.Id.ValueInt64(); });
  return list;
}

TEST(AccessListWrite, HintsAndRuleDetailsForTheDataSources) {
  // The get-one reply and a list element give the same record.
  AccessList one, element;
  fw::diag::Diagnostics diags;
  const auto reply = Decoded();
  const auto inner = Decoded<quorvane::GetAccessLists200ResponseInner>();
  one.Write(ctx, &reply, diags);
  element.Write(ctx, &inner, diags);
  EXPECT_TRUE(diags.empty());
  // Compares the whole sets, nested values included, so the detailed checks below need to look at
  // just one of the two records.
  EXPECT_EQ(one.Authorizations, element.Authorizations);
  EXPECT_EQ(one.Access, element.Access);
  EXPECT_EQ(one.Name, String::Value("staff"));
  EXPECT_EQ(one.SatisfyAny, Bool::Value(true));

  const auto authorizations = ById<AccessListAuthorization>(one.Authorizations);
  ASSERT_EQ(authorizations.size(), 2U);
  EXPECT_EQ(authorizations[0].Username, String::Value("alice"));
  // The data source record shows the hint as the server sent it, where the resource record holds
  // the password itself.
  EXPECT_EQ(authorizations[0].PasswordHint, String::Value("s*****"));
  EXPECT_EQ(authorizations[0].CreatedOn, String::Value("c11"));
  // An empty meta object becomes a null map, not an empty one.
  EXPECT_TRUE(authorizations[0].Meta.IsNull());
  EXPECT_EQ(authorizations[1].PasswordHint, String::Value("ñ*****"));
  EXPECT_EQ(authorizations[1].ModifiedOn, String::Value("m12"));
  // Meta is a map of texts, so the number 1 arrives as "1".
  EXPECT_EQ(authorizations[1].Meta.Elements().at("k").AsString(), "1");

  const auto access = ById<AccessListAccess>(one.Access);
  ASSERT_EQ(access.size(), 2U);
  // Index 0 is the rule with id 21 and index 1 the one with id 22, whose address is null.
  EXPECT_EQ(access[0].Address, String::Value("10.0.0.0/8"));
  EXPECT_EQ(access[0].Directive, String::Value("allow"));
  EXPECT_TRUE(access[1].Address.IsNull());
  EXPECT_EQ(access[1].Id, Int64::Value(22));
  EXPECT_EQ(access[1].Directive, String::Value("deny"));

  auto [object, odiags] = fw::types::ObjectValueFrom(ctx, AccessList::GetType(), one);
  EXPECT_FALSE(object.IsUnknown());
  EXPECT_TRUE(odiags.empty());
}

TEST(AccessListsWrite, OneElementPerList) {
  AccessLists lists;
  fw::diag::Diagnostics diags;
  // No lists at all still gives a known, empty set with the right element type, not a null one.
  lists.Write(ctx, {}, diags);
  EXPECT_FALSE(lists.Items.IsNull());
  EXPECT_TRUE(lists.Items.Elements().empty());
  EXPECT_EQ(lists.Items.ElementType(), AccessList::GetType());

  std::string second = kReply;
  // Replaces the first match, 7 characters long, which is the list's own id at the start of the
  // text. The "access_list_id" members do not match, because the searched text has a quote right
  // before "id". Without a second id the final check could not tell the two lists apart.
  second.replace(second.find("\"id\": 7"), 7, "\"id\": 8");
  lists.Write(ctx,
              {Decoded<quorvane::GetAccessLists200ResponseInner>(),
               Decoded<quorvane::GetAccessLists200ResponseInner>(second)},
              diags);
  EXPECT_TRUE(diags.empty());
  std::vector<std::int64_t> ids;
  // A number that does not convert to an integer is recorded as -1, which is not among the
  // expected ids and so fails the comparison.
  for (const auto& e : lists.Items.Elements()) ids.push_back(e.Attribute("id")->AsNumber().ToInt64().value_or(-1));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{7, 8}));
}

}  // namespace
