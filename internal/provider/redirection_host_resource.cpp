/*
 * Defines the resource schema of a redirection host and the factory of its resource. The
 * attributes are listed one by one, the shared ones built from the noun and the redirect's own
 * written out between them. The data source schemas are copied from this list, so a change of a
 * name, type or description here reaches them as well, while validators, defaults and plan
 * modifiers stay with the resource.
 */
#include "internal/provider/redirection_host_resource.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

// A code such as 304 fails validation, while 308 passes; a code left out is planned as 300. The
// attributes with a default are both optional and computed, so that a configuration may omit them
// and the plan still holds a value.
fw::schema::Schema RedirectionHostTraits::ResourceSchema() {
  namespace schema = fw::schema;
  // The shared builders put this noun into their texts; AdvancedConfig takes a whole sentence
  // instead.
  constexpr std::string_view noun = kOptions.noun;
  return schema::Schema{
      .MarkdownDescription = "Hosts --- This resource can be used to manage a redirection host.",
      .Attributes = {
          schemas::Id(noun),
          schemas::CreatedOn(noun),
          schemas::ModifiedOn(noun),
          schemas::OwnerUserId(noun),
          schemas::DomainNames(noun),
          schema::Int64Attribute{
              .Name = "forward_http_code",
              .Optional = true,
              .Computed = true,
              .MarkdownDescription = "The HTTP code used to forward requests to the redirection host. Must be one of "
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
          schemas::CertificateId(noun),
          schemas::SslForced(noun),
          schemas::HstsEnabled(noun),
          schemas::HstsSubdomains(noun),
          schemas::Http2Support(noun),
          schemas::AdvancedConfig("The advanced configuration used by the redirection host."),
          schemas::Enabled(noun),
          schemas::Meta(noun),
      }};
}

// Returns a new resource at each call, owned by the caller.
std::unique_ptr<fw::resource::Resource> NewRedirectionHostResource() {
  return std::make_unique<RedirectionHostResource>();
}

}  // namespace internal::provider
