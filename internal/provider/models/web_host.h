// The attributes that the web hosts (proxy, redirection and 404 hosts) add
// to those of every object (ObjectAttributes), alike in their replies, their
// bodies and their state records. A web host's record derives from both and
// joins their field tables to its own:
//
//   struct DeadHost : ObjectAttributes, WebHostAttributes {
//     static auto Attributes() {
//       return std::tuple_cat(ObjectAttributes::Attributes(), WebHostAttributes::Attributes());
//     }
//   };
#pragma once

#include "internal/provider/models/object.h"

namespace internal::provider::models {

struct WebHostAttributes {
  fw::types::Set DomainNames;
  fw::types::Int64 CertificateId;
  fw::types::Bool SslForced;
  fw::types::Bool HstsEnabled;
  fw::types::Bool HstsSubdomains;
  fw::types::Bool Http2Support;
  fw::types::String AdvancedConfig;
  fw::types::Bool Enabled;

  static auto Attributes() {
    using R = WebHostAttributes;
    return fw::Fields(fw::Field("domain_names", &R::DomainNames, fw::types::SetType(fw::types::StringType())),
                      fw::Field("certificate_id", &R::CertificateId), fw::Field("ssl_forced", &R::SslForced),
                      fw::Field("hsts_enabled", &R::HstsEnabled), fw::Field("hsts_subdomains", &R::HstsSubdomains),
                      fw::Field("http2_support", &R::Http2Support), fw::Field("advanced_config", &R::AdvancedConfig),
                      fw::Field("enabled", &R::Enabled));
  }

  // From a reply (an absent one reads as zeros).
  template <class Reply>
  void WriteWebHost(const fw::Context& ctx, const Reply* reply, fw::diag::Diagnostics& diags) {
    DomainNames = Take(SetDomainNamesFrom(ctx, GetDomainNames(reply)), diags);
    WriteCertificateId(reply, CertificateId);
    SslForced = fw::types::Bool::Value(GetSslForced(reply));
    HstsEnabled = fw::types::Bool::Value(GetHstsEnabled(reply));
    HstsSubdomains = fw::types::Bool::Value(GetHstsSubdomains(reply));
    Http2Support = fw::types::Bool::Value(GetHttp2Support(reply));
    AdvancedConfig = fw::types::String::Value(GetAdvancedConfig(reply));
    Enabled = fw::types::Bool::Value(GetEnabled(reply));
  }

  // Into a create or update body, but `enabled`, which no body carries; a
  // null or unknown value is sent as its zero.
  template <class Body>
  void FillWebHostBody(const fw::Context& ctx, Body& body, fw::diag::Diagnostics& diags) const {
    body.SetDomainNames(Take(DomainNameElementsAs(ctx, DomainNames), diags));
    body.SetCertificateId(CertificateIdFor(CertificateId));
    body.SetSslForced(SslForced.ValueBool());
    body.SetHstsEnabled(HstsEnabled.ValueBool());
    body.SetHstsSubdomains(HstsSubdomains.ValueBool());
    body.SetHttp2Support(Http2Support.ValueBool());
    body.SetAdvancedConfig(AdvancedConfig.ValueString());
  }
};

}  // namespace internal::provider::models
