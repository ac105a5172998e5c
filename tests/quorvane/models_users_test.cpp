// User records: the user object with its permissions, the login reply and
// the three bodies.
#include <gtest/gtest.h>

#include "quorvane/model_create_user_request.h"
#include "quorvane/model_get_access_lists_200_response_inner_owner.h"
#include "quorvane/model_login_as_user_200_response.h"
#include "quorvane/model_update_user_auth_request.h"
#include "quorvane/model_update_user_request.h"
#include "tests/quorvane/models_cases.h"

namespace {

using namespace quorvane;
using namespace models;

// Covers user records from the nested permissions outwards: the user itself, the login reply that
// embeds a user, and the bodies for creating a user, updating one and changing a password. Inputs
// are patched, decoded and written again, and the result is compared with sorted-key JSON or with
// an error text. The login test splices kOwner and kOwnerOut into its own strings, so a change to
// the shared user reaches it as well. The closing checks read and write records directly, to show
// how members that are set differ from those that are not.
const std::string kPermissions =
    R"({"access_lists":"manage","certificates":"manage","dead_hosts":"manage","proxy_hosts":"manage",)"
    R"("redirection_hosts":"view","streams":"hidden","visibility":"all"})";

TEST(UserModels, UserDecodesAndIsWrittenAgain) {
  // Roles keep null and [] apart, each coming back as it was sent, whereas null permissions
  // disappear like absent ones. Unknown keys are kept at both levels, and the keys of an unknown
  // object are sorted too, so b, a becomes a, b. Errors from inside permissions differ in form: a
  // missing member is named alone, as streams, but a wrong type gives the path permissions.streams
  // under the outer type's name.
  models::Run<GetAccessLists200ResponseInnerOwner>(
      kOwner,
      {
          {kOwner, kOwnerOut},
          {Patch(kOwner, {{"roles", "null"}}), Patch(kOwnerOut, {{"roles", "null"}})},
          {Patch(kOwner, {{"roles", "[]"}}), Patch(kOwnerOut, {{"roles", "[]"}})},
          {Patch(kOwner, {}, {"permissions"}), Patch(kOwnerOut, {}, {"permissions"})},
          {Patch(kOwner, {{"permissions", "null"}}), Patch(kOwnerOut, {}, {"permissions"})},
          {Patch(kOwner, {{"x", R"({"b":2,"a":1})"}}), Patch(kOwnerOut, {{"x", R"({"a":1,"b":2})"}})},
          {Patch(kOwner, {{"permissions", Patch(kPermissions, {{"z", "0"}})}}),
           Patch(kOwnerOut, {{"permissions", Patch(kPermissions, {{"z", "0"}})}})},
          {Patch(kOwner, {}, {"avatar"}), Missing("avatar")},
          {Patch(kOwner, {{"permissions", Patch(kPermissions, {}, {"streams"})}}), Missing("streams")},
          {Patch(kOwner, {{"is_disabled", R"("no")"}}),
           "json: cannot unmarshal string into field GetAccessLists200ResponseInnerOwner.is_disabled of type bool"},
          {Patch(kOwner, {{"permissions", Patch(kPermissions, {{"streams", "1"}})}}),
           "json: cannot unmarshal number 1 into field GetAccessLists200ResponseInnerOwner.permissions.streams of type "
           "string"},
      });
  // The keys of kPermissions are already in alphabetical order, so one constant serves as input
  // and output. Adding a permission out of order would break this row.
  models::Run<GetAccessLists200ResponseInnerOwnerPermissions>(kPermissions,
                                                              {{kPermissions, kPermissions},
                                                               {R"({"visibility":"user"})", Missing("access_lists")}});
}

TEST(UserModels, UserWithoutPermissionsGivesAnEmptyRecord) {
  GetAccessLists200ResponseInnerOwner user;
  ASSERT_FALSE(user.UnmarshalJSON(Patch(kOwner, {{"permissions", "null"}})));
  EXPECT_FALSE(user.HasPermissions());
  // The getter is usable without permissions: it gives an empty record, so an empty visibility
  // does not prove that permissions were sent. HasPermissions tells the two apart.
  EXPECT_EQ(user.GetPermissions().GetVisibility(), "");
  EXPECT_TRUE(user.GetPermissions().AdditionalProperties.empty());
}

TEST(UserModels, LoginReplyKeepsThirtyTwoBitExpiry) {
  const std::string login = R"({"expires":1.5,"token":"eyJhbGciOi.x.y","user":)" + kOwner + "}";
  const std::string loginOut = R"({"expires":1.5,"token":"eyJhbGciOi.x.y","user":)" + kOwnerOut + "}";
  // The expiry is a float32. 16777217 is rounded to 16777216, while 0.1 is written back as 0.1
  // although its stored value is slightly off, because the shortest text that identifies the float
  // is used. 1e39 is out of range and is reported against float32. A null user is not taken as
  // absent: the error names id, a member of the user, instead of user itself.
  models::Run<LoginAsUser200Response>(
      login, {
                 {login, loginOut},
                 {Patch(login, {{"expires", "16777217"}}), Patch(loginOut, {{"expires", "16777216"}})},
                 {Patch(login, {{"expires", "0.1"}}), Patch(loginOut, {{"expires", "0.1"}})},
                 {Patch(login, {{"user", "null"}}), Missing("id")},
                 {Patch(login, {}, {"token"}), Missing("token")},
                 {Patch(login, {{"expires", "1e39"}}),
                  "json: cannot unmarshal number 1e39 into field LoginAsUser200Response.expires of type float32"},
             });
}

TEST(UserModels, BodiesByTheirForms) {
  const std::string auth = R"({"type":"password","secret":"s3cret","current":"old"})";
  // This body is strict where the others are lenient: the unknown key x is an error instead of
  // being kept. The type is not held to a fixed list, so "pin" passes, and current may be left out
  // while secret may not.
  models::Run<UpdateUserAuthRequest>(auth,
                                     {
                                         {auth, R"({"current":"old","secret":"s3cret","type":"password"})"},
                                         {Patch(auth, {}, {"current"}), R"({"secret":"s3cret","type":"password"})"},
                                         {Patch(auth, {{"type", R"("pin")"}}),
                                          R"({"current":"old","secret":"s3cret","type":"pin"})"},
                                         {Patch(auth, {{"x", "1"}}), R"(json: unknown field "x")"},
                                         {Patch(auth, {}, {"secret"}), Missing("secret")},
                                     });
  // Keys match without regard to case, so "Name" fills name, but it is also kept as an additional
  // property under its own spelling. Both are written, "Name" first because capitals sort before
  // small letters. A bare null decodes to an empty update.
  models::Run<UpdateUserRequest>("{}", {
                                           {R"({"Name":"x"})", R"({"Name":"x","name":"x"})"},
                                           {R"({"is_disabled":false})", R"({"is_disabled":false})"},
                                           {"null", "{}"},
                                       });
  const std::string create = R"({"name":"n","nickname":"k","email":"e@example.com","roles":[],"auth":{}})";
  // An empty auth object and an empty roles list are kept as sent. With nickname and email both
  // gone, nickname is the one reported.
  models::Run<CreateUserRequest>(create,
                                 {
                                     {create,
                                      R"({"auth":{},"email":"e@example.com","name":"n","nickname":"k","roles":[]})"},
                                     {Patch(create, {}, {"nickname", "email"}), Missing("nickname")},
                                 });

  UpdateUserRequest update;
  update.SetIsDisabled(false);
  EXPECT_EQ(models::Written(update), R"({"is_disabled":false})");
  CreateUserRequest user;
  // For an auth never set the pair holds an empty object and false. The optional is filled either
  // way, so a caller must test the flag and not the optional.
  EXPECT_EQ(user.GetAuthOk(), std::make_pair(std::optional<Object>(Object{}), false));
}

}  // namespace
