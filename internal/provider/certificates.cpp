/*
 * Makes the schema attributes that the certificate resources and data sources have in common, so
 * that their names, texts and plan behaviour agree.
 */
#include "internal/provider/certificates.h"

namespace internal::provider::certificates {

namespace schema = fw::schema;

std::vector<fw::planmodifier::PlanModifier> Replacing() { return {fw::planmodifier::RequiresReplaceIfPriorKnown()}; }

// The id does not change during a certificate's life, so the prior state's value stands in for the
// unknown one.
schema::Attribute ResourceId() {
  return schema::Int64Attribute{.Name = "id",
                                .Computed = true,
                                .MarkdownDescription = "The ID of the certificate.",
                                .PlanModifiers = {fw::planmodifier::UseStateForUnknown()}};
}

schema::Attribute ExpiresOn() {
  return schema::StringAttribute{
      .Name = "expires_on", .Computed = true, .MarkdownDescription = "The date and time the certificate expires."};
}

schema::Attribute DomainNames(bool configured) {
  schema::SetAttribute a{.Name = "domain_names",
                         .ElementType = fw::types::StringType(),
                         .MarkdownDescription = "The domain names associated with the certificate."};
  // Exactly one of Required and Computed is set on either path, and the plan modifiers go only
  // with the configured form, as a computed set has no user value whose change could replace
  // anything.
  if (configured) {
    a.Required = true;
    a.PlanModifiers = Replacing();
  } else {
    a.Computed = true;
  }
  return a;
}

}  // namespace internal::provider::certificates
