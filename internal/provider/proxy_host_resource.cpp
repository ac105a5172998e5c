/*
 * Spells out the whole schema of the proxy host resource and creates the resource. Small helpers
 * build the attributes that recur, some of them in both the host and its nested locations, so that
 * their defaults and validators stay the same. The schema decides what Terraform plans for a value
 * the user leaves out: a default, the value from the last state, null, or unknown until the server
 * has answered.
 */
#include "internal/provider/proxy_host_resource.h"

namespace internal::provider {

namespace {

namespace schema = fw::schema;

// An omitted flag is planned as `fallback`, not as null. Deleting `ssl_forced = true` from a
// configuration therefore plans false instead of keeping the old true. Computed has to accompany
// the default, since the provider then supplies a value that the user did not write.
schema::BoolAttribute Flag(std::string name, std::string description, bool fallback = false) {
  return schema::BoolAttribute{.Name = std::move(name),
                               .Optional = true,
                               .Computed = true,
                               .MarkdownDescription = std::move(description),
                               .Default = fallback};
}

// The name is fixed because the host and its locations both call this attribute `forward_scheme`.
// Matching is exact, so "HTTP" is rejected.
schema::StringAttribute Scheme(std::string description) {
  return schema::StringAttribute{.Name = "forward_scheme",
                                 .Required = true,
                                 .MarkdownDescription = std::move(description),
                                 .Validators = {fw::stringvalidator::OneOf("http", "https")}};
}

// The range includes both ends, so 65535 is accepted and 65536 is an error before any request is
// made.
schema::Int64Attribute Port(std::string description) {
  return schema::Int64Attribute{.Name = "forward_port",
                                .Required = true,
                                .MarkdownDescription = std::move(description),
                                .Validators = {fw::int64validator::Between(1, 65535)}};
}

// When omitted, the text is planned as empty and not as null, so deleting it from the
// configuration plans clearing the old text.
schema::StringAttribute AdvancedConfig(std::string description) {
  return schema::StringAttribute{
      .Name = "advanced_config", .Optional = true, .Computed = true, .MarkdownDescription = std::move(description),
      .Default = ""};
}

}  // namespace

fw::schema::Schema ProxyHostKind::ResourceSchema() {
  // For a computed value that would be unknown in an update plan, this modifier repeats the one in
  // the state. On creation there is no earlier state, so the value stays unknown until apply.
  const auto keep = fw::planmodifier::UseStateForUnknown();
  // Only `id`, `created_on` and `owner_user_id` use `keep`, as an update is not expected to change
  // them. `modified_on` must go without it: the plan would promise the old time, and Terraform
  // reports an error when the applied value differs from the planned one. `certificate_id` and
  // `access_list_id` are optional without being computed, so leaving them out plans null. Among
  // the flags only `enabled` falls back to true, so a host is enabled unless the user says
  // otherwise. An omitted `locations` becomes an empty set typed by ProxyHostLocation, whose
  // attributes the nested ones must match.
  return schema::Schema{
      .MarkdownDescription = "Hosts --- This resource can be used to manage a proxy host.",
      .Attributes = {
          schema::Int64Attribute{.Name = "id",
                                 .Computed = true,
                                 .MarkdownDescription = "The Id of the proxy host.",
                                 .PlanModifiers = {keep}},
          schema::StringAttribute{.Name = "created_on",
                                  .Computed = true,
                                  .MarkdownDescription = "The date and time the proxy host was created.",
                                  .PlanModifiers = {keep}},
          schema::StringAttribute{.Name = "modified_on",
                                  .Computed = true,
                                  .MarkdownDescription = "The date and time the proxy host was last modified."},
          schema::Int64Attribute{.Name = "owner_user_id",
                                 .Computed = true,
                                 .MarkdownDescription = "The Id of the user that owns the proxy host.",
                                 .PlanModifiers = {keep}},
          schema::SetAttribute{.Name = "domain_names",
                               .ElementType = fw::types::StringType(),
                               .Required = true,
                               .MarkdownDescription = "The domain names associated with the proxy host."},
          Scheme("The scheme used to forward requests to the proxy host. Can be either `http` or `https`."),
          schema::StringAttribute{.Name = "forward_host",
                                  .Required = true,
                                  .MarkdownDescription = "The host used to forward requests to the proxy host."},
          Port("The port used to forward requests to the proxy host."),
          schema::Int64Attribute{.Name = "certificate_id",
                                 .Optional = true,
                                 .MarkdownDescription = "The Id of the certificate used by the proxy host."},
          Flag("ssl_forced", "Whether SSL is forced for the proxy host."),
          Flag("hsts_enabled", "Whether HSTS is enabled for the proxy host."),
          Flag("hsts_subdomains", "Whether HSTS is enabled for subdomains of the proxy host."),
          Flag("http2_support", "Whether HTTP/2 is supported for the proxy host."),
          Flag("block_exploits", "Whether exploits are blocked for the proxy host."),
          Flag("caching_enabled", "Whether caching is enabled for the proxy host."),
          Flag("allow_websocket_upgrade", "Whether websocket upgrades are allowed for the proxy host."),
          schema::Int64Attribute{.Name = "access_list_id",
                                 .Optional = true,
                                 .MarkdownDescription = "The Id of the access list used by the proxy host."},
          AdvancedConfig("The advanced configuration used by the proxy host."),
          Flag("enabled", "Whether the proxy host is enabled.", true),
          schema::MapAttribute{.Name = "meta",
                               .ElementType = fw::types::StringType(),
                               .Computed = true,
                               .MarkdownDescription = "The meta data associated with the proxy host."},
          schema::SetNestedAttribute{
              .Name = "locations",
              .NestedObject = {.Attributes =
                                   {
                                       schema::StringAttribute{
                                           .Name = "path",
                                           .Required = true,
                                           .MarkdownDescription = "The path associated with the location."},
                                       Scheme("The scheme used to forward requests to the location. Can be either "
                                              "`http` or `https`."),
                                       schema::StringAttribute{
                                           .Name = "forward_host",
                                           .Required = true,
                                           .MarkdownDescription = "The host used to forward requests to the location."},
                                       Port("The port used to forward requests to the location."),
                                       AdvancedConfig("The advanced configuration used by the location."),
                                   }},
              .Optional = true,
              .Computed = true,
              .MarkdownDescription = "The locations associated with the proxy host.",
              .Default = fw::types::Set::Empty(models::ProxyHostLocation::GetType()),
          },
      }};
}

// Returns a new resource owned by the caller; the provider lists this function as a factory.
std::unique_ptr<fw::resource::Resource> NewProxyHostResource() { return std::make_unique<ProxyHostResource>(); }

}  // namespace internal::provider
