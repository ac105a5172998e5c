/*
 * Builds the schemas of the proxy host resource and of its two data sources, and the factories
 * that create them. The resource schema is the single source: both data source schemas are derived
 * from it, so an attribute added there reaches them too. The behaviour behind the schemas comes
 * from the lifecycle templates, which ProxyHostTraits parameterizes.
 */
#include "internal/provider/proxy_host.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

namespace {

namespace schema = fw::schema;

// Used for the host itself and for each of its locations, so both accept the same two schemes and
// differ only in their description. The match is exact: `http` passes, while `HTTP` is rejected.
schema::StringAttribute Scheme(std::string description) {
  return schema::StringAttribute{.Name = "forward_scheme",
                                 .Required = true,
                                 .MarkdownDescription = std::move(description),
                                 .Validators = {fw::stringvalidator::OneOf("http", "https")}};
}

// Shared by the host and its locations like Scheme. Both bounds are inclusive: 1 and 65535 pass, 0
// and 65536 are rejected during validation.
schema::Int64Attribute Port(std::string description) {
  return schema::Int64Attribute{.Name = "forward_port",
                                .Required = true,
                                .MarkdownDescription = std::move(description),
                                .Validators = {fw::int64validator::Between(1, 65535)}};
}

}  // namespace

// Joins the attributes of every object, those of the web hosts and the proxy host's own into one
// list, so a name used in one group must not appear in another.
fw::schema::Schema ProxyHostTraits::ResourceSchema() {
  constexpr std::string_view noun = kOptions.noun;
  // For `access_list_id`, zero and null count as equal, so a 0 in the reply does not show as a
  // change when the configuration leaves the attribute out. Omitted `locations` are planned as an
  // empty set and not as null; a default needs the attribute to be computed as well as optional.
  // The element type of that empty set comes from ProxyHostLocation, whose fields must therefore
  // agree with the nested attributes listed here.
  return schema::Schema{
      .MarkdownDescription = "Hosts --- This resource can be used to manage a proxy host.",
      .Attributes = schemas::Join({
          schemas::ObjectAttributes(noun),
          schemas::WebHostAttributes(noun),
          {
              Scheme("The scheme used to forward requests to the proxy host. Can be either `http` or `https`."),
              schema::StringAttribute{.Name = "forward_host",
                                      .Required = true,
                                      .MarkdownDescription = "The host used to forward requests to the proxy host."},
              Port("The port used to forward requests to the proxy host."),
              schemas::Flag("block_exploits", "Whether exploits are blocked for the proxy host."),
              schemas::Flag("caching_enabled", "Whether caching is enabled for the proxy host."),
              schemas::Flag("allow_websocket_upgrade", "Whether websocket upgrades are allowed for the proxy host."),
              schema::Int64Attribute{.Name = "access_list_id",
                                     .Optional = true,
                                     .MarkdownDescription = "The Id of the access list used by the proxy host.",
                                     .SemanticEquality = fw::semantic::ZeroIsNull()},
              schema::SetNestedAttribute{
                  .Name = "locations",
                  .NestedObject =
                      {.Attributes =
                           {
                               schema::StringAttribute{.Name = "path",
                                                       .Required = true,
                                                       .MarkdownDescription = "The path associated with the location."},
                               Scheme("The scheme used to forward requests to the location. Can be either "
                                      "`http` or `https`."),
                               schema::StringAttribute{
                                   .Name = "forward_host",
                                   .Required = true,
                                   .MarkdownDescription = "The host used to forward requests to the location."},
                               Port("The port used to forward requests to the location."),
                               schemas::AdvancedConfig("The advanced configuration used by the location."),
                           }},
                  .Optional = true,
                  .Computed = true,
                  .MarkdownDescription = "The locations associated with the proxy host.",
                  .Default = fw::types::Set::Empty(models::ProxyHostLocation::GetType()),
              },
          },
      })};
}

fw::schema::Schema ProxyHostTraits::DataSourceSchema() {
  // Passes a freshly built resource schema, from which the helper derives the data source's
  // version.
  return schemas::ObjectDataSourceSchema(
      "Hosts --- This data source can be used to get information about a specific proxy host.", ResourceSchema());
}

fw::schema::Schema ProxyHostTraits::ListSchema() {
  // Here the resource schema describes one element, and `proxy_hosts` names the attribute that
  // holds them all.
  return schemas::ListDataSourceSchema("Hosts --- This data source can be used to get information on all proxy hosts.",
                                       "proxy_hosts", "The proxy hosts.", ResourceSchema());
}

// Each call of these factories returns a new, separate instance that the caller owns.
std::unique_ptr<fw::resource::Resource> NewProxyHostResource() { return std::make_unique<ProxyHostResource>(); }
std::unique_ptr<fw::datasource::DataSource> NewProxyHostDataSource() { return std::make_unique<ProxyHostDataSource>(); }
std::unique_ptr<fw::datasource::DataSource> NewProxyHostsDataSource() {
  return std::make_unique<ProxyHostsDataSource>();
}

}  // namespace internal::provider
