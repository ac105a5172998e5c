#include "internal/provider/user.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

namespace {

namespace schema = fw::schema;

// Used twice: as the description of the base schema, which quorvane_user_me returns unchanged, and
// as that of quorvane_user.
constexpr std::string_view kOneUser =
    "Users --- This data source can be used to get information about a specific user.";

// Makes a string attribute that a configuration cannot set, since it is computed and not optional.
schema::StringAttribute Text(std::string name, std::string description) {
  return schema::StringAttribute{
      .Name = std::move(name), .Computed = true, .MarkdownDescription = std::move(description)};
}

// A user as the server describes it, every attribute computed: the schema
// of quorvane_user_me, whose id the others take as input or per element.
schema::Schema UserSchema() {
  // Built anew on each call, so a helper can rework its copy without touching another. Permissions
  // are strings and not flags, and roles are a set, so their order carries no meaning.
  return schema::Schema{
      .MarkdownDescription = std::string(kOneUser),
      .Attributes = {
          schema::Int64Attribute{.Name = "id", .Computed = true, .MarkdownDescription = "The Id of the user."},
          Text("created_on", "The date and time the user was created."),
          Text("modified_on", "The date and time the user was last modified."),
          Text("name", "The name of the user."),
          Text("nickname", "The nickname of the user."),
          Text("email", "The email of the user."),
          Text("avatar", "The avatar of the user."),
          schema::BoolAttribute{
              .Name = "is_disabled", .Computed = true, .MarkdownDescription = "Whether the user is disabled."},
          schema::SetAttribute{.Name = "roles",
                               .ElementType = fw::types::StringType(),
                               .Computed = true,
                               .MarkdownDescription = "The roles of the user."},
          schema::SingleNestedAttribute{
              .Name = "permissions",
              .Attributes = {Text("access_lists", "The permission value for the access lists."),
                             Text("certificates", "The permission value for the certificates."),
                             Text("dead_hosts", "The permission value for the dead hosts."),
                             Text("proxy_hosts", "The permission value for the proxy hosts."),
                             Text("redirection_hosts", "The permission value for the redirection hosts."),
                             Text("streams", "The permission value for the streams."),
                             Text("visibility", "The level of visibility for the user.")},
              .Computed = true,
              .MarkdownDescription = "The permissions of the user.",
          },
      }};
}

}  // namespace

quorvane::GetUserUserIDParameter UserTraits::PathParameter(const models::User& user) {
  quorvane::GetUserUserIDParameter id;
  if (!user.Id.IsNull()) id.Int64 = user.Id.ValueInt64();
  return id;
}

quorvane::GetUserUserIDParameter UserMeTraits::PathParameter(const models::User&) {
  quorvane::GetUserUserIDParameter me;
  me.String = "me";
  return me;
}

fw::schema::Schema UserTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(std::string(kOneUser), UserSchema());
}

fw::schema::Schema UserMeTraits::DataSourceSchema() { return UserSchema(); }

fw::schema::Schema UserTraits::ListSchema() {
  return schemas::ListDataSourceSchema("Users --- This data source can be used to get information on all users.",
                                       "users", "The users.", UserSchema());
}

std::unique_ptr<fw::datasource::DataSource> NewUserDataSource() { return std::make_unique<UserDataSource>(); }
std::unique_ptr<fw::datasource::DataSource> NewUserMeDataSource() { return std::make_unique<UserMeDataSource>(); }
std::unique_ptr<fw::datasource::DataSource> NewUsersDataSource() { return std::make_unique<UsersDataSource>(); }

}  // namespace internal::provider
