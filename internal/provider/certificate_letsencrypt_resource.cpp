/*
 * Describes the configuration of a Let's Encrypt certificate and makes its resource. The schema
 * mixes values that the server reports, such as the id and the expiry, with settings that the user
 * gives. Each of those settings carries the plan modifiers of certificates::Replacing(), as the
 * traits name no update call: a changed setting has to lead to a new certificate. The create, read
 * and delete calls come from CertificateCalls through the traits.
 */
#include "internal/provider/certificate_letsencrypt_resource.h"

#include "internal/provider/schemas.h"

namespace internal::provider {

// The DNS settings are planned unknown when left out; the state then takes
// what the server's reply shows of them (null where it shows nothing).
fw::schema::Schema CertificateLetsencryptTraits::ResourceSchema() {
  namespace schema = fw::schema;
  constexpr std::string_view noun = kOptions.noun;
  // A new configurable attribute needs certificates::Replacing() too, or its change would be
  // planned as an update in place. The validator of letsencrypt_agree admits true alone, so a
  // configuration with false is rejected before any request is made. dns_challenge has a default,
  // so leaving it out plans a known false, whereas the three DNS settings after it have none.
  // DomainNames(true) picks the required form, which brings its own replacing modifiers.
  return schema::Schema{
      .MarkdownDescription = "SSL Certificates --- This resource can be used to manage a Let's Encrypt certificate.",
      .Attributes = {
          certificates::ResourceId(),
          schemas::CreatedOn(noun),
          schemas::ModifiedOn(noun),
          certificates::ExpiresOn(),
          schemas::OwnerUserId(noun),
          certificates::DomainNames(true),
          schema::StringAttribute{.Name = "letsencrypt_email",
                                  .Required = true,
                                  .MarkdownDescription = "The email address to use for the Let's Encrypt certificate.",
                                  .PlanModifiers = certificates::Replacing()},
          schema::BoolAttribute{
              .Name = "letsencrypt_agree",
              .Required = true,
              .MarkdownDescription =
                  "Whether you agree to the [Let's Encrypt Terms of Service](https://letsencrypt.org/repository/).",
              .Validators = {fw::boolvalidator::Equals(true)},
              .PlanModifiers = certificates::Replacing()},
          schema::BoolAttribute{
              .Name = "dns_challenge",
              .Optional = true,
              .Computed = true,
              .MarkdownDescription = "Whether to use DNS validation to request the Let's Encrypt certificate.",
              .PlanModifiers = certificates::Replacing(),
              .Default = false},
          schema::StringAttribute{.Name = "dns_provider",
                                  .Optional = true,
                                  .Computed = true,
                                  .MarkdownDescription = "The DNS provider to use for the DNS challenge.",
                                  .PlanModifiers = certificates::Replacing()},
          schema::StringAttribute{.Name = "dns_provider_credentials",
                                  .Optional = true,
                                  .Computed = true,
                                  .Sensitive = true,
                                  .MarkdownDescription = "The credentials to use for the provider in the DNS challenge.",
                                  .PlanModifiers = certificates::Replacing()},
          schema::Int64Attribute{.Name = "propagation_seconds",
                                 .Optional = true,
                                 .Computed = true,
                                 .Sensitive = true,
                                 .MarkdownDescription = "The number of seconds to wait for DNS to propagate before "
                                                        "asking the ACME server to verify the DNS record.",
                                 .PlanModifiers = certificates::Replacing()},
      }};
}

// The schema and the lifecycle both come from the traits, so nothing has to be passed in here.
std::unique_ptr<fw::resource::Resource> NewCertificateLetsencryptResource() {
  return std::make_unique<CertificateLetsencryptResource>();
}

}  // namespace internal::provider
