// The state of an SSL certificate: the custom (uploaded) certificate
// resource, the Let's Encrypt certificate resource, the data source of one
// certificate and each element of the list data source. All are filled from
// the same server record; the two resources also build the create body.
//
// The server's meta object need not echo every setting, nor the texts of a
// custom certificate. Where a resource record takes a meta member, a member
// that the reply leaves out keeps a known value that the record holds (the
// plan after create, the prior state after read) and is null otherwise, so
// that a value planned unknown never stays unknown and a configured value is
// not lost to the server's omission.
//
// Write fills a record from a reply that may be absent (a success without a
// body reads as zeros); whether such a reply holds a certificate worth
// recording (one with a positive id) is the caller's to decide before Write.
#pragma once

#include <vector>

#include "internal/provider/models/conversions.h"
#include "quorvane/model_create_certificate_request.h"
#include "quorvane/model_get_certificates_200_response_inner.h"

namespace internal::provider::models {

// One certificate as the data sources show it, with its whole meta object
// (which may carry the key text and the DNS credentials).
struct Certificate {
  fw::types::Int64 Id;
  fw::types::String CreatedOn;
  fw::types::String ModifiedOn;
  fw::types::Int64 OwnerUserId;
  fw::types::Map Meta;
  fw::types::String Provider;
  fw::types::String NiceName;
  fw::types::Set DomainNames;
  fw::types::String ExpiresOn;

  static auto Attributes() {
    return fw::Fields(fw::Field("id", &Certificate::Id), fw::Field("created_on", &Certificate::CreatedOn),
                      fw::Field("modified_on", &Certificate::ModifiedOn),
                      fw::Field("owner_user_id", &Certificate::OwnerUserId),
                      fw::Field("meta", &Certificate::Meta, fw::types::MapType(fw::types::StringType())),
                      fw::Field("provider_name", &Certificate::Provider),
                      fw::Field("nice_name", &Certificate::NiceName),
                      fw::Field("domain_names", &Certificate::DomainNames, fw::types::SetType(fw::types::StringType())),
                      fw::Field("expires_on", &Certificate::ExpiresOn));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<Certificate>(); }

  // Fills every attribute; `provider_name` is the supplier as the server sent
  // it.
  void Write(const fw::Context& ctx, const quorvane::GetCertificates200ResponseInner* reply,
             fw::diag::Diagnostics& diags);
};

// A custom certificate. `certificate` and `certificate_key` are the texts
// that were uploaded; `certificate_key` is a secret.
struct CertificateCustom {
  fw::types::Int64 Id;
  fw::types::String CreatedOn;
  fw::types::String ModifiedOn;
  fw::types::Int64 OwnerUserId;
  fw::types::String Name;
  fw::types::String Certificate;
  fw::types::String CertificateKey;
  fw::types::Set DomainNames;
  fw::types::String ExpiresOn;

  static auto Attributes() {
    return fw::Fields(fw::Field("id", &CertificateCustom::Id), fw::Field("created_on", &CertificateCustom::CreatedOn),
                      fw::Field("modified_on", &CertificateCustom::ModifiedOn),
                      fw::Field("owner_user_id", &CertificateCustom::OwnerUserId),
                      fw::Field("name", &CertificateCustom::Name),
                      fw::Field("certificate", &CertificateCustom::Certificate),
                      fw::Field("certificate_key", &CertificateCustom::CertificateKey),
                      fw::Field("domain_names", &CertificateCustom::DomainNames,
                                fw::types::SetType(fw::types::StringType())),
                      fw::Field("expires_on", &CertificateCustom::ExpiresOn));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<CertificateCustom>(); }

  // Fills every attribute; `name` is the server's nice name. A text that the
  // reply's meta lacks, or sends empty, keeps the held known text; any other
  // is taken as sent, so that a changed certificate shows (the schema's
  // semantic equality keeps the held form of the same text reformatted).
  void Write(const fw::Context& ctx, const quorvane::GetCertificates200ResponseInner* reply,
             fw::diag::Diagnostics& diags);
  // The body of an empty certificate of supplier "other" named `name`; the
  // texts go to the server by upload, not in this body.
  [[nodiscard]] quorvane::CreateCertificateRequest ToCreateRequest(const fw::Context& ctx,
                                                                   fw::diag::Diagnostics& diags) const;
};

// A Let's Encrypt certificate. `dns_provider_credentials` and
// `propagation_seconds` are secrets.
struct CertificateLetsencrypt {
  fw::types::Int64 Id;
  fw::types::String CreatedOn;
  fw::types::String ModifiedOn;
  fw::types::String ExpiresOn;
  fw::types::Int64 OwnerUserId;
  fw::types::Set DomainNames;
  fw::types::String LetsencryptEmail;
  fw::types::Bool LetsencryptAgree;
  fw::types::Bool DnsChallenge;
  fw::types::String DnsProvider;
  fw::types::String DnsProviderCredentials;
  fw::types::Int64 PropagationSeconds;

  static auto Attributes() {
    using R = CertificateLetsencrypt;
    return fw::Fields(fw::Field("id", &R::Id), fw::Field("created_on", &R::CreatedOn),
                      fw::Field("modified_on", &R::ModifiedOn), fw::Field("expires_on", &R::ExpiresOn),
                      fw::Field("owner_user_id", &R::OwnerUserId),
                      fw::Field("domain_names", &R::DomainNames, fw::types::SetType(fw::types::StringType())),
                      fw::Field("letsencrypt_email", &R::LetsencryptEmail),
                      fw::Field("letsencrypt_agree", &R::LetsencryptAgree),
                      fw::Field("dns_challenge", &R::DnsChallenge), fw::Field("dns_provider", &R::DnsProvider),
                      fw::Field("dns_provider_credentials", &R::DnsProviderCredentials),
                      fw::Field("propagation_seconds", &R::PropagationSeconds));
  }
  static platform::values::Type GetType() { return fw::ObjectTypeOf<CertificateLetsencrypt>(); }

  // Fills every attribute; the six settings come from the reply's meta where
  // it carries them, else as the file comment says.
  void Write(const fw::Context& ctx, const quorvane::GetCertificates200ResponseInner* reply,
             fw::diag::Diagnostics& diags);
  // The body of supplier "letsencrypt": the domain names and a meta object
  // with the e-mail address, the agreement and the challenge flag; with the
  // DNS challenge also `dns_provider`, its credentials and the propagation
  // time, each only when it is known (configured). Other null or unknown
  // values are sent as zeros.
  [[nodiscard]] quorvane::CreateCertificateRequest ToCreateRequest(const fw::Context& ctx,
                                                                   fw::diag::Diagnostics& diags) const;
};

// The state of the list data source.
using Certificates = ListOf<Certificate, quorvane::GetCertificates200ResponseInner, "certificates">;

}  // namespace internal::provider::models
