// Access-list records: both replies with their entries and rules, decoded and
// written again; the bodies with their address wrapper.
#include <gtest/gtest.h>

#include "quorvane/model_create_access_list_201_response.h"
#include "quorvane/model_create_access_list_request.h"
#include "quorvane/model_get_access_lists_200_response_inner.h"
#include "quorvane/model_update_access_list_request.h"
#include "tests/quorvane/models_cases.h"

namespace {

using namespace quorvane;
using namespace models;

// Checks access-list replies and request bodies by decoding sample texts and comparing what is
// written again. Variants are made from shared samples with Patch, which takes an object text, the
// members to put in and the names to drop. models::Run then goes through pairs of an input and the
// text expected from it, which is either the rewritten JSON or an error. Bodies built in code go
// through models::Written instead. This constant is the address wrapper's type name as the error
// texts spell it.
const std::string kAddress = "GetAccessLists200ResponseInnerClientsInnerAddress";

// The entry is raw JSON and becomes the only one in the list, so passing "null" tests a list
// holding a null, not a null list.
std::string WithItem(const std::string& item) { return Patch(kAccessList, {{"items", "[" + item + "]"}}); }
std::string WithClient(const std::string& client) { return Patch(kAccessList, {{"clients", "[" + client + "]"}}); }

// The two replies share their members and behaviour; only the type names in
// the type errors differ.
template <class Reply>
void ReplyTable() {
  // Type errors begin with the name of the outer record, so it is taken from the type under test
  // and one table serves both replies.
  const std::string type = std::string(Reply::kTypeName);
  // The sample without its two lists, as input and as expected output; owner is not in the sample
  // and has to be patched in.
  const std::string bare = Patch(kAccessList, {}, {"items", "clients"});
  const std::string bareOut = Patch(kAccessListOut, {}, {"items", "clients"});
  // A null owner or clients is dropped on writing, but an empty items list stays. Meta is
  // required, so null is kept while leaving it out fails; with both id and name gone, id is
  // reported. A null address decodes and fails only when written, because the wrapper is empty,
  // whereas 5 and {} match no alternative and fail at decoding. An unknown x is kept in the entry
  // that carried it. Errors inside a list name the path, as in items.id, without an index.
  models::Run<Reply>(
      kAccessList,
      {
          {kAccessList, kAccessListOut},
          {Patch(kAccessList, {{"owner", models::kOwner}}), Patch(kAccessListOut, {{"owner", models::kOwnerOut}})},
          {bare, bareOut},
          {Patch(bare, {{"items", "[]"}, {"clients", "null"}, {"owner", "null"}}), Patch(bareOut, {{"items", "[]"}})},
          {Patch(kAccessList, {{"meta", "null"}}), Patch(kAccessListOut, {{"meta", "null"}})},
          {Patch(kAccessList, {}, {"meta"}), Missing("meta")},
          {Patch(kAccessList, {}, {"id", "name"}), Missing("id")},
          // Entries and rules run their own required-member decoding.
          {WithItem(Patch(kAccessListItem, {}, {"password"})), Missing("password")},
          {WithItem("null"), Missing("id")},
          {WithItem(Patch(kAccessListItem, {{"x", "true"}})),
           Patch(kAccessListOut, {{"items", "[" + Patch(kAccessListItemOut, {{"x", "true"}}) + "]"}})},
          {WithClient(Patch(kAccessListClient, {{"address", "null"}})), EmptyWrapper(kAddress)},
          {WithClient(Patch(kAccessListClient, {{"address", "5"}})), OneOfFailed(kAddress)},
          {WithClient(Patch(kAccessListClient, {{"address", "{}"}})), OneOfFailed(kAddress)},
          {WithClient(Patch(kAccessListClient, {{"x", "[]"}})),
           Patch(kAccessListOut, {{"clients", "[" + Patch(kAccessListClientOut, {{"x", "[]"}}) + "]"}})},
          {Patch(kAccessList, {{"satisfy_any", "1"}}),
           "json: cannot unmarshal number 1 into field " + type + ".satisfy_any of type bool"},
          {Patch(kAccessList, {{"meta", R"("x")"}}),
           "json: cannot unmarshal string into field " + type + ".meta of type map[string]any"},
          {WithItem(Patch(kAccessListItem, {{"id", "5e0"}})),
           "json: cannot unmarshal number 5e0 into field " + type + ".items.id of type int64"},
      });
}

TEST(AccessListModels, RepliesDecodeAndAreWrittenAgain) {
  ReplyTable<CreateAccessList201Response>();
  ReplyTable<GetAccessLists200ResponseInner>();
  // One bad element fails the whole list: the first is complete, but the {} after it lacks its id.
  models::Run<std::vector<GetAccessLists200ResponseInner>>("[]", {{"[" + kAccessList + "]", "[" + kAccessListOut + "]"},
                                                                  {"[" + kAccessList + ",{}]", Missing("id")}});
}

TEST(AccessListModels, ReplyExpansionsAreUnsetWhenAbsent) {
  CreateAccessList201Response list;
  // A null list and a list left out end in the same unset state.
  ASSERT_FALSE(list.UnmarshalJSON(Patch(kAccessList, {{"items", "null"}}, {"clients"})));
  EXPECT_FALSE(list.HasOwner());
  EXPECT_FALSE(list.HasItems());
  EXPECT_FALSE(list.HasClients());
  // The getter of an unset owner gives an empty record, so reading on through it needs no check
  // first.
  EXPECT_EQ(list.GetOwner().GetName(), "");
}

TEST(AccessListModels, BodiesAreWrittenWithSetMembersOnly) {
  // The name is required, so it is written even when empty.
  auto named = NewCreateAccessListRequest("");
  auto flags = NewCreateAccessListRequest("n");
  // False and the empty list are set on purpose: being set, not being non-zero, is what puts a
  // member in the body.
  flags->SetSatisfyAny(false);
  flags->SetItems(std::vector<CreateAccessListRequestItemsInner>{});

  auto item = NewCreateAccessListRequestItemsInner();
  item->SetUsername("staff");
  // The angle brackets check that escaping also reaches text inside nested list entries.
  item->SetPassword("s3<cr>t");
  GetAccessLists200ResponseInnerClientsInnerAddress address;
  address.String = "10.0.0.0/8";
  auto allow = NewCreateAccessListRequestClientsInner();
  allow->SetAddress(address);
  allow->SetDirective("allow");
  auto deny = NewCreateAccessListRequestClientsInner();
  // This rule never gets an address, so the key is absent from the output and not written as null.
  deny->SetDirective("deny");
  auto full = NewCreateAccessListRequest("office");
  full->SetPassAuth(true);
  full->SetSatisfyAny(true);
  // An entry with nothing set is still an element and appears as {}.
  full->SetItems(std::vector{*item, *NewCreateAccessListRequestItemsInner()});
  full->SetClients(std::vector{*allow, *deny});
  full->SetMeta(Object{{"note", "x"}});

  // An update has no required members, so an untouched one is written as an empty object.
  auto update = NewUpdateAccessListRequest();
  auto updateFlags = NewUpdateAccessListRequest();
  updateFlags->SetSatisfyAny(false);
  updateFlags->SetItems(std::vector<CreateAccessListRequestItemsInner>{});
  auto noAddress = NewCreateAccessListRequestClientsInner();
  // Setting an empty wrapper is not the same as leaving the address unset: the member now counts
  // as set, and writing the body fails.
  noAddress->SetAddress(GetAccessLists200ResponseInnerClientsInnerAddress{});
  auto update2 = NewUpdateAccessListRequest();
  update2->SetClients(std::vector{*noAddress});

  // Written gives the error text when a record cannot be written, so the failing body can sit in
  // the same table as the others.
  const std::pair<std::string, std::string> cases[] = {
      {models::Written(*named), R"({"name":""})"},
      {models::Written(*flags), R"({"items":[],"name":"n","satisfy_any":false})"},
      {models::Written(*full),
       R"({"clients":[{"address":"10.0.0.0/8","directive":"allow"},{"directive":"deny"}],)"
       R"("items":[{"password":"s3\u003ccr\u003et","username":"staff"},{}],"meta":{"note":"x"},"name":"office",)"
       R"("pass_auth":true,"satisfy_any":true})"},
      {models::Written(*update), "{}"},
      {models::Written(*updateFlags), R"({"items":[],"satisfy_any":false})"},
      {models::Written(*update2), EmptyWrapper(kAddress)},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(AccessListModels, BodiesDecodeByTheirForms) {
  // The address is optional here, so null leaves it unset and it vanishes on writing. In a reply
  // the same null leaves an empty wrapper, which cannot be written. A value of the wrong type
  // fails in both.
  models::Run<CreateAccessListRequestClientsInner>("{}", {
                                                             {"{}", "{}"},
                                                             {"null", "{}"},
                                                             {R"({"address":null,"directive":"deny"})",
                                                              R"({"directive":"deny"})"},
                                                             {R"({"address":"::1"})", R"({"address":"::1"})"},
                                                             {R"({"address":5})", OneOfFailed(kAddress)},
                                                         });
  // Null decodes to an entry with nothing set, and unknown members are carried through to the
  // output.
  models::Run<CreateAccessListRequestItemsInner>("{}", {{"null", "{}"},
                                                        {R"({"username":"u","x":1})", R"({"username":"u","x":1})"}});
  // A body with other members still fails without its name, and an empty entry in items is
  // accepted because the entry has no required members.
  models::Run<CreateAccessListRequest>("{\"name\":\"n\"}",
                                       {{R"({"meta":{}})", Missing("name")},
                                        {R"({"name":"n","items":[{}]})", R"({"items":[{}],"name":"n"})"}});
  // The same kind of text without a name is valid for an update, and the object in meta is written
  // back unchanged.
  models::Run<UpdateAccessListRequest>("{}", {{R"({"meta":{"a":1}})", R"({"meta":{"a":1}})"}});
}

}  // namespace
