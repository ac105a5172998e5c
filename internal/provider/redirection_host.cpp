/*
 * Builds the schemas of the redirection host resource and of its two data sources, and the
 * factories that create them. Both data source schemas start from the resource schema and replace
 * two descriptions with the texts from Changed, so an edit to the resource's attributes carries
 * over while those two texts are maintained separately.
 */
#include "internal/provider/redirection_host.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

namespace {

// What the data sources say of the two attributes whose resource texts name
// their validators.
const schemas::Descriptions& Changed() {
  // Built once, on the first call, and then shared by both data source schemas. The keys are
  // attribute names and have to match those in ResourceSchema; renaming an attribute there means
  // renaming it here.
  static const schemas::Descriptions changed{
      {"forward_scheme",
       "The scheme used to forward requests to the redirection host. Can be either `auto`, `http` or `https`."},
      {"forward_http_code", "The HTTP code used to forward requests to the redirection host."},
  };
  // Returning a reference is sound because the static object outlives the call.
  return changed;
}

}  // namespace

fw::schema::Schema RedirectionHostTraits::ResourceSchema() {
  namespace schema = fw::schema;
  constexpr std::string_view noun = kOptions.noun;
  // The HTTP code and the scheme may be left out: the plan then holds 300 and `auto`, both of
  // which their own validators accept. A code such as 308 passes, whereas 304 is rejected. A
  // change to the accepted values must also be made in the description beside them, and for the
  // scheme in Changed. `preserve_path` passes an explicit true to the flag helper, which
  // `block_exploits` leaves out.
  return schema::Schema{
      .MarkdownDescription = "Hosts --- This resource can be used to manage a redirection host.",
      .Attributes = schemas::Join({
          schemas::ObjectAttributes(noun),
          schemas::WebHostAttributes(noun),
          {
              schema::Int64Attribute{
                  .Name = "forward_http_code",
                  .Optional = true,
                  .Computed = true,
                  .MarkdownDescription =
                      "The HTTP code used to forward requests to the redirection host. Must be one of "
                      "`300`, `301`, `302`, `303`, `307` or `308`",
                  .Validators = {fw::int64validator::OneOf({300, 301, 302, 303, 307, 308})},
                  .Default = 300},
              schema::StringAttribute{.Name = "forward_scheme",
                                      .Optional = true,
                                      .Computed = true,
                                      .MarkdownDescription = "The scheme used to forward requests to the redirection "
                                                             "host. Must be one of `auto`, `http` or `https`.",
                                      .Validators = {fw::stringvalidator::OneOf("auto", "http", "https")},
                                      .Default = "auto"},
              schema::StringAttribute{
                  .Name = "forward_domain_name",
                  .Required = true,
                  .MarkdownDescription = "The domain name used to forward requests to the redirection host."},
              schemas::Flag("preserve_path", "Whether the path is preserved for the redirection host.", true),
              schemas::Flag("block_exploits", "Whether exploits are blocked for the redirection host."),
          },
      })};
}

fw::schema::Schema RedirectionHostTraits::DataSourceSchema() {
  // Changed goes in as the last argument so that the text on the HTTP code does not list the
  // values a user may set, as a data source only reads it.
  return schemas::ObjectDataSourceSchema(
      "Hosts --- This data source can be used to get information about a specific redirection host.", ResourceSchema(),
      Changed());
}

fw::schema::Schema RedirectionHostTraits::ListSchema() {
  // The same replacements apply to the elements of the list, which keeps their texts equal to
  // those of the single data source.
  return schemas::ListDataSourceSchema(
      "Hosts --- This data source can be used to get information on all redirection hosts.", "redirection_hosts",
      "The redirection hosts.", ResourceSchema(), Changed());
}

// As with the two factories below, the caller owns the new instance.
std::unique_ptr<fw::resource::Resource> NewRedirectionHostResource() {
  return std::make_unique<RedirectionHostResource>();
}
std::unique_ptr<fw::datasource::DataSource> NewRedirectionHostDataSource() {
  return std::make_unique<RedirectionHostDataSource>();
}
std::unique_ptr<fw::datasource::DataSource> NewRedirectionHostsDataSource() {
  return std::make_unique<RedirectionHostsDataSource>();
}

}  // namespace internal::provider
