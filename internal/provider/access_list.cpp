/*
 * Builds the Terraform schemas of the access list resource and of its two data sources, and makes
 * the objects that serve them. The resource's schema is the source of the wording: the data
 * sources' attributes are assembled from it by looking descriptions up under the attributes'
 * names. Renaming or removing an attribute of the resource therefore also affects the data
 * sources. Both data source schemas wrap the same attribute list and differ in the form of the
 * entries' descriptions.
 */
#include "internal/provider/access_list.h"

#include <algorithm>
#include <initializer_list>

#include "internal/provider/schemas.h"

namespace internal::provider {

namespace {

namespace schema = fw::schema;
using schemas::Form;

// The description of an attribute of a schema, found by its names from the
// top.
std::string DescriptionOf(const schema::Schema& s, std::initializer_list<std::string_view> names) {
  // Both pointers look into the caller's schema, which must stay alive during the walk; the text
  // itself is returned as a copy. At least one name is needed, as found is null until the first
  // step.
  const std::vector<schema::Attribute>* level = &s.Attributes;
  const schema::Attribute* found = nullptr;
  for (const std::string_view name : names) {
    // Each name must exist at its level, since the result is dereferenced at once. For
    // {"authorizations", "password"}, the first step finds the set among the top attributes and
    // the second finds password among the set's nested ones.
    found = &*std::find_if(level->begin(), level->end(), [name](const auto& a) { return a.Name() == name; });
    level = &found->NestedAttributes();
  }
  return found->Description();
}

// An access list as the data sources show it: the entries with their hints
// and the rules, each with its own id, times and meta; the resource's
// descriptions where they agree. Descriptions in the Markdown form, but
// those of the entries' attributes, which take the form given.
schema::Schema Shown(Form entries) {
  // The schema is kept in a local because the lambda below holds a reference to it and is called
  // until the return.
  const schema::Schema resource = AccessListTraits::ResourceSchema();
  const auto as = [&resource](std::initializer_list<std::string_view> names) { return DescriptionOf(resource, names); };
  // Makes a read-only string attribute. The form defaults to Markdown, so the entries' attributes
  // have to pass theirs: under Shown(Form::Plain), username is plain while address stays Markdown.
  const auto text = [](std::string name, std::string description, Form form = Form::Markdown) {
    return schemas::Described(schema::StringAttribute{.Name = std::move(name), .Computed = true},
                              std::move(description), form);
  };
  constexpr std::string_view noun = AccessListTraits::kOptions.noun;
  constexpr std::string_view entry = "authorization item";
  constexpr std::string_view rule = "access item";
  // The hint has no attribute of its own in the resource, so it borrows the text of password. It
  // is built ahead of the list because it also has to be marked sensitive, which the lambda does
  // not do.
  auto hint = text("password_hint", as({"authorizations", "password"}), entries);
  hint.Sensitive = true;
  // The attributes written out here are Computed only, unlike their counterparts in the resource,
  // because a data source reports them and the user does not set them.
  return schema::Schema{
      .Attributes = {
          schemas::Id(noun),
          schemas::CreatedOn(noun),
          schemas::ModifiedOn(noun),
          text("name", as({"name"})),
          schemas::OwnerUserId(noun),
          schema::SetNestedAttribute{
              .Name = "authorizations",
              .NestedObject = {.Attributes = {schemas::Id(entry, entries), schemas::CreatedOn(entry, entries),
                                              schemas::ModifiedOn(entry, entries),
                                              text("username", as({"authorizations", "username"}), entries), hint,
                                              schemas::Meta(entry, entries)}},
              .Computed = true,
              .MarkdownDescription = as({"authorizations"}),
          },
          schema::SetNestedAttribute{
              .Name = "access",
              // The rules' meta is worded as the entries'.
              .NestedObject = {.Attributes = {schemas::Id(rule), schemas::CreatedOn(rule), schemas::ModifiedOn(rule),
                                              text("address", as({"access", "address"})),
                                              text("directive", as({"access", "directive"})), schemas::Meta(entry)}},
              .Computed = true,
              .MarkdownDescription = as({"access"}),
          },
          schema::BoolAttribute{.Name = "pass_auth", .Computed = true, .MarkdownDescription = as({"pass_auth"})},
          schema::BoolAttribute{.Name = "satisfy_any", .Computed = true, .MarkdownDescription = as({"satisfy_any"})},
          schemas::Meta(noun),
      }};
}

}  // namespace

// Descriptions in the plain form. The password's text calls it a hint, as
// the data sources' password_hint does; the attribute holds the password.
fw::schema::Schema AccessListTraits::ResourceSchema() {
  constexpr std::string_view noun = kOptions.noun;
  // Makes a string attribute that the configuration must set, with its text in the plain
  // Description field.
  const auto required = [](std::string name, std::string description) {
    return schema::StringAttribute{.Name = std::move(name), .Required = true, .Description = std::move(description)};
  };
  auto password = required("password", "The password hint of the authorization item.");
  // Terraform masks sensitive values in its plan output; the state still holds them.
  password.Sensitive = true;
  auto directive = required("directive", "The directive of the access item.");
  // Any word other than these two is reported when the configuration is validated, before a
  // request is made.
  directive.Validators = {fw::stringvalidator::OneOf("allow", "deny")};
  // A set left out of the configuration defaults to an empty one. The element types of those
  // defaults come from the models, so a nested attribute added here needs the same change there.
  // UseStateForUnknown keeps the owner's known ID in the plan of an update, instead of showing it
  // as known after apply.
  return schema::Schema{
      .MarkdownDescription = "Access Lists --- This resource can be used to manage an access list.",
      .Attributes = {
          schemas::Id(noun, Form::Plain),
          schemas::CreatedOn(noun, Form::Plain),
          schemas::ModifiedOn(noun, Form::Plain),
          required("name", "The name of the access list."),
          schema::Int64Attribute{.Name = "owner_user_id",
                                 .Computed = true,
                                 .Description = "The ID of the user that owns the access list.",
                                 .PlanModifiers = {fw::planmodifier::UseStateForUnknown()}},
          schema::SetNestedAttribute{
              .Name = "authorizations",
              .NestedObject = {.Attributes = {required("username", "The username of the authorization item."),
                                              password}},
              .Optional = true,
              .Computed = true,
              .Description = "The authorization items of the access list.",
              .Default = fw::types::Set::Empty(models::AccessListAuthorizationResource::GetType()),
          },
          schema::SetNestedAttribute{
              .Name = "access",
              .NestedObject = {.Attributes = {required("address", "The address of the access item."), directive}},
              .Optional = true,
              .Computed = true,
              .Description = "The access items of the access list.",
              .Default = fw::types::Set::Empty(models::AccessListAccessResource::GetType()),
          },
          schemas::Flag("pass_auth", "Whether or not to pass the authorization header to the upstream server.", false,
                        Form::Plain),
          schemas::Flag("satisfy_any", "Whether or not to satisfy any of the authorization items.", false, Form::Plain),
          schemas::Meta(noun, Form::Plain),
      }};
}

// Only the entries' attributes turn plain through this argument; the other descriptions from Shown
// stay in Markdown.
fw::schema::Schema AccessListTraits::DataSourceSchema() {
  return schemas::ObjectDataSourceSchema(
      "Access Lists --- This data source can be used to get information about a specific access list.",
      Shown(Form::Plain));
}

// Places the same attributes under access_lists, this time with the entries' descriptions in
// Markdown too.
fw::schema::Schema AccessListTraits::ListSchema() {
  return schemas::ListDataSourceSchema(
      "Access Lists --- This data source can be used to get information on all access lists.", "access_lists",
      "The access lists.", Shown(Form::Markdown));
}

// Each call makes a new object that the caller owns; the return type shows only the framework's
// interface, so callers do not depend on the concrete class.
std::unique_ptr<fw::resource::Resource> NewAccessListResource() { return std::make_unique<AccessListResource>(); }
std::unique_ptr<fw::datasource::DataSource> NewAccessListDataSource() {
  return std::make_unique<AccessListDataSource>();
}
// The plural source, a class of its own beside the single-list one above.
std::unique_ptr<fw::datasource::DataSource> NewAccessListsDataSource() {
  return std::make_unique<AccessListsDataSource>();
}

}  // namespace internal::provider
