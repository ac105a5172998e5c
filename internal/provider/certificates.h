// What the certificate components share: the calls of the certificate
// service and the attributes that they describe alike. One route holds
// certificates of both providers; each resource keeps to its own.
#pragma once

#include "internal/provider/lifecycle.h"

namespace internal::provider {

// The calls of every certificate kind.
struct CertificateCalls {
  static constexpr auto kService = &quorvane::APIClient::CertificatesAPI;
  using Create = quorvane::ApiCreateCertificateRequest;
  using Read = quorvane::ApiGetCertificateRequest;
  using List = quorvane::ApiGetCertificatesRequest;
  using Delete = quorvane::ApiDeleteCertificateRequest;
};

namespace certificates {

inline constexpr std::string_view kNoun = "certificate";

// The plan modifiers of every configurable attribute: a change of a value
// that the server shows replaces the certificate; one that it does not show
// (after an import) is adopted in place.
std::vector<fw::planmodifier::PlanModifier> Replacing();

// The resources' computed id, "The ID of the certificate.", kept while
// planned unknown.
fw::schema::Attribute ResourceId();
// "The date and time the certificate expires."
fw::schema::Attribute ExpiresOn();
// "The domain names associated with the certificate.": computed, or
// required and replacing the certificate when changed.
fw::schema::Attribute DomainNames(bool configured);

}  // namespace certificates

}  // namespace internal::provider
