// The user state models: the server's users into Terraform values.
#include <gtest/gtest.h>

#include "internal/provider/models/user.h"

namespace {

using namespace internal::provider::models;
using fw::types::Bool;
using fw::types::Int64;
using fw::types::String;

const fw::Context ctx;

// All seven permission members as raw JSON. The values differ between members, so that a mix-up of
// two attributes is likely to show in a comparison.
const char* const kPermissions =
    R"({"visibility": "user", "access_lists": "hidden", "dead_hosts": "view", "proxy_hosts": "manage",
        "redirection_hosts": "view", "streams": "hidden", "certificates": "manage"})";

// The reply as JSON text, with `roles` and `permissions` pasted in raw. An empty `permissions`
// leaves the member out altogether, which is another case than passing "null". The trailing
// unknown_member makes every test here also check that the decoder accepts members it has no field
// for.
std::string UserText(const std::string& roles = R"(["admin", "auditor"])",
                     const std::string& permissions = kPermissions) {
  std::string text = R"({"id": 5, "created_on": "2024-05-01T12:00:00.000Z", "modified_on": "2024-05-02T08:30:00.000Z",
    "is_disabled": true, "email": "jane@example.com", "name": "Jane Doe", "nickname": "jane",
    "avatar": "//avatars/jane.png", "roles": )" +
                     roles;
  if (!permissions.empty()) text += R"(, "permissions": )" + permissions;
  return text + R"(, "unknown_member": 1})";
}

// Users are decoded with the client type that is named after an access list's owner. A decoding
// error fails the test, and whatever was decoded is still returned.
quorvane::GetAccessLists200ResponseInnerOwner Decoded(const std::string& text) {
  quorvane::GetAccessLists200ResponseInnerOwner user;
  const auto err = user.UnmarshalJSON(text);
  EXPECT_FALSE(err) << err.Error();
  return user;
}

// The texts of an object's string attributes, null ones as "(null)".
std::map<std::string, std::string> Texts(const fw::types::Object& object) {
  std::map<std::string, std::string> out;
  // A null attribute is tested for before its text is read, and shows as "(null)" so that it
  // cannot be taken for an empty text.
  for (const auto& [name, value] : object.Attributes()) out[name] = value.IsNull() ? "(null)" : value.AsString();
  return out;
}

TEST(UserWrite, EveryAttributeFromTheServer) {
  User user;
  user.Id = Int64::Value(99);  // the configured id gives way to the server's
  fw::diag::Diagnostics diags;
  const auto reply = Decoded(UserText());
  user.Write(ctx, &reply, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(user.Id, Int64::Value(5));
  EXPECT_EQ(user.CreatedOn, String::Value("2024-05-01T12:00:00.000Z"));
  EXPECT_EQ(user.ModifiedOn, String::Value("2024-05-02T08:30:00.000Z"));
  EXPECT_EQ(user.Name, String::Value("Jane Doe"));
  EXPECT_EQ(user.Nickname, String::Value("jane"));
  EXPECT_EQ(user.Email, String::Value("jane@example.com"));
  EXPECT_EQ(user.Avatar, String::Value("//avatars/jane.png"));
  EXPECT_EQ(user.IsDisabled, Bool::Value(true));
  std::vector<std::string> roles;
  EXPECT_TRUE(user.Roles.ElementsAs(ctx, roles).empty());
  // The roles are sorted before the comparison, so the test does not depend on the order in which
  // the elements come back.
  std::sort(roles.begin(), roles.end());
  EXPECT_EQ(roles, (std::vector<std::string>{"admin", "auditor"}));
  EXPECT_EQ(Texts(user.Permissions), (std::map<std::string, std::string>{{"access_lists", "hidden"},
                                                                         {"certificates", "manage"},
                                                                         {"dead_hosts", "view"},
                                                                         {"proxy_hosts", "manage"},
                                                                         {"redirection_hosts", "view"},
                                                                         {"streams", "hidden"},
                                                                         {"visibility", "user"}}));

  // The record is the data source's state: it converts to its object type.
  auto [object, odiags] = fw::types::ObjectValueFrom(ctx, User::GetType(), user);
  EXPECT_FALSE(object.IsUnknown());
  EXPECT_TRUE(odiags.empty());
}

TEST(UserWrite, RolesAndPermissionsByTheirShapes) {
  struct Case {
    // Raw JSON for UserText: "" for the permissions means that the reply has no such member,
    // "null" that it has one holding JSON null. Both must give a null object.
    std::string roles, permissions;
    bool rolesNull;
    size_t roleCount;
    bool permissionsNull;
  };
  // Permissions that are present but hold only empty texts must stay an object of seven empty
  // texts and not collapse to null.
  const std::string empties = R"({"visibility": "", "access_lists": "", "dead_hosts": "", "proxy_hosts": "",
                                  "redirection_hosts": "", "streams": "", "certificates": ""})";
  for (const Case& k : {
           Case{"[]", kPermissions, false, 0, false},
           Case{"null", kPermissions, true, 0, false},
           Case{R"(["admin"])", "", false, 1, true},
           Case{R"(["admin"])", "null", false, 1, true},
           Case{R"(["admin"])", empties, false, 1, false},
       }) {
    const std::string what = k.roles + " " + k.permissions;
    User user;
    fw::diag::Diagnostics diags;
    const auto reply = Decoded(UserText(k.roles, k.permissions));
    user.Write(ctx, &reply, diags);
    EXPECT_TRUE(diags.empty()) << what;
    // JSON null gives a null collection, while [] gives a known one with no elements; the element
    // count is 0 for both, so only this check tells them apart.
    EXPECT_EQ(user.Roles.IsNull(), k.rolesNull) << what;
    EXPECT_FALSE(user.Roles.IsUnknown()) << what;
    EXPECT_EQ(user.Roles.Elements().size(), k.roleCount) << what;
    // The element type has to be there even when the collection is null or empty, since a
    // Terraform value carries its type along with a null.
    EXPECT_EQ(user.Roles.ElementType(), fw::types::StringType()) << what;
    EXPECT_EQ(user.Permissions.IsNull(), k.permissionsNull) << what;
    EXPECT_FALSE(user.Permissions.IsUnknown()) << what;
    // A null permissions object likewise keeps its full attribute types, so its type equals that
    // of a filled one.
    EXPECT_EQ(user.Permissions.ToValue().GetType(), UserPermissions::GetType()) << what;
    // Picks out the last case by its text. Texts would show "(null)" for a null attribute, so
    // comparing with "" also proves that the attributes are not null.
    if (k.permissions == empties) {
      for (const auto& [name, text] : Texts(user.Permissions)) EXPECT_EQ(text, "") << name;
    }
  }
}

TEST(UserWrite, AbsentUserGivesZeros) {
  User user;
  fw::diag::Diagnostics diags;
  // Without a user the plain attributes become zero values, that is 0, "" and false, and not nulls
  // as for an absent default site. The roles and permissions do become null.
  user.Write(ctx, nullptr, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(user.Id, Int64::Value(0));
  for (const String* text :
       {&user.CreatedOn, &user.ModifiedOn, &user.Name, &user.Nickname, &user.Email, &user.Avatar}) {
    EXPECT_EQ(*text, String::Value(""));
  }
  EXPECT_EQ(user.IsDisabled, Bool::Value(false));
  EXPECT_TRUE(user.Roles.IsNull());
  EXPECT_TRUE(user.Permissions.IsNull());
  EXPECT_EQ(user.Permissions.ToValue().GetType(), UserPermissions::GetType());
}

TEST(UserTypes, PermissionsAreSevenTextsInsideTheUser) {
  const platform::values::Type user = User::GetType();
  std::vector<std::string> names;
  // The names come out in alphabetical order, whatever the order of the fields in the record, so
  // the expected lists are sorted too.
  for (const auto& [name, type] : user.AttributeTypes()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"avatar", "created_on", "email", "id", "is_disabled", "modified_on",
                                             "name", "nickname", "permissions", "roles"}));
  const platform::values::Type* permissions = user.AttributeType("permissions");
  // Asserted and not just expected, because the pointer is dereferenced on the next line.
  ASSERT_NE(permissions, nullptr);
  EXPECT_EQ(*permissions, UserPermissions::GetType());
  names.clear();
  for (const auto& [name, type] : permissions->AttributeTypes()) {
    names.push_back(name);
    EXPECT_EQ(type, fw::types::StringType()) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"access_lists", "certificates", "dead_hosts", "proxy_hosts",
                                             "redirection_hosts", "streams", "visibility"}));
}

TEST(UsersWrite, OneElementPerUser) {
  Users list;
  fw::diag::Diagnostics diags;
  // No users must give a known, empty collection: not null, and already with User as its element
  // type, which cannot be derived from elements that are not there.
  list.Write(ctx, {}, diags);
  EXPECT_FALSE(list.Items.IsNull());
  EXPECT_FALSE(list.Items.IsUnknown());
  EXPECT_TRUE(list.Items.Elements().empty());
  EXPECT_EQ(list.Items.ElementType(), User::GetType());

  auto second = Decoded(UserText("[]", ""));
  // UserText gives every user the id 5, so the second and the third get ids of their own to be
  // told apart below.
  second.SetId(6);
  auto third = Decoded(UserText());
  third.SetId(7);
  list.Write(ctx, {Decoded(UserText()), second, third}, diags);
  EXPECT_TRUE(diags.empty());
  ASSERT_EQ(list.Items.Elements().size(), 3U);
  std::map<std::int64_t, bool> permissionsNull;
  for (const auto& e : list.Items.Elements()) {
    // Keyed by id, so the order of the elements does not matter. An id that does not convert to a
    // 64-bit integer lands under -1 and breaks the comparison.
    permissionsNull[e.Attribute("id")->AsNumber().ToInt64().value_or(-1)] = e.Attribute("permissions")->IsNull();
  }
  // Only user 6 was built without permissions, so the null of one element must not spread to its
  // neighbours.
  EXPECT_EQ(permissionsNull, (std::map<std::int64_t, bool>{{5, false}, {6, true}, {7, false}}));
}

}  // namespace
