/*
 * Spells out the attributes of the dead host resource one by one and makes the resource. The
 * attributes come from shared builders, most of which take the noun for their descriptions.
 */
#include "internal/provider/dead_host_resource.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

fw::schema::Schema DeadHostTraits::ResourceSchema() {
  constexpr std::string_view noun = kOptions.noun;
  // AdvancedConfig is given a whole sentence where the other builders get the noun, so a change of
  // kOptions.noun does not reach that text. The data source schemas are made from this list too,
  // so a change here shows in them.
  return fw::schema::Schema{.MarkdownDescription = "Hosts --- This resource can be used to manage a dead host.",
                            .Attributes = {
                                schemas::Id(noun),
                                schemas::CreatedOn(noun),
                                schemas::ModifiedOn(noun),
                                schemas::OwnerUserId(noun),
                                schemas::DomainNames(noun),
                                schemas::CertificateId(noun),
                                schemas::SslForced(noun),
                                schemas::HstsEnabled(noun),
                                schemas::HstsSubdomains(noun),
                                schemas::Http2Support(noun),
                                schemas::AdvancedConfig("The advanced configuration used by the dead host."),
                                schemas::Enabled(noun),
                                schemas::Meta(noun),
                            }};
}

std::unique_ptr<fw::resource::Resource> NewDeadHostResource() { return std::make_unique<DeadHostResource>(); }

}  // namespace internal::provider
