/*
 * Builds the schema of the access list resource and makes the resource object. The schema function
 * is a static member of the traits that the resource template is instantiated with, so it holds no
 * state and builds a fresh schema on each call.
 */
#include "internal/provider/access_list_resource.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

// Descriptions in the plain form. The password's text calls it a hint, as
// the data sources' password_hint does; the attribute holds the password.
fw::schema::Schema AccessListTraits::ResourceSchema() {
  namespace schema = fw::schema;
  using schemas::Form;
  constexpr std::string_view noun = kOptions.noun;
  // Makes a required string attribute with no validators, plan modifiers or sensitivity; a caller
  // that needs one sets it on the returned copy.
  const auto required = [](std::string name, std::string description) {
    return schema::StringAttribute{.Name = std::move(name), .Required = true, .Description = std::move(description)};
  };
  auto password = required("password", "The password hint of the authorization item.");
  // Must be set before the schema below copies the attribute into the nested object; it masks the
  // value in plan output, but the state still stores it.
  password.Sensitive = true;
  auto directive = required("directive", "The directive of the access item.");
  directive.Validators = {fw::stringvalidator::OneOf("allow", "deny")};
  // Both nested sets are Computed as well as Optional because a default needs that: a
  // configuration without "access" plans an empty set, not null or unknown. The empty set's
  // element type comes from the model and has to match the nested attributes, so change the two
  // together. As sets, they ignore the order of entries.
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

// The caller owns the new object.
std::unique_ptr<fw::resource::Resource> NewAccessListResource() { return std::make_unique<AccessListResource>(); }

}  // namespace internal::provider
