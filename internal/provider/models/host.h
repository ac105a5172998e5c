// The attributes that the server's object kinds share between their replies,
// their bodies and their state records: every object's id, times, owner and
// meta, and what the web hosts (proxy, redirection and 404 hosts) add. A
// kind's record derives from them and joins their field tables to its own:
//
//   struct DeadHost : ObjectAttributes, HostAttributes {
//     static auto Attributes() {
//       return std::tuple_cat(ObjectAttributes::Attributes(), HostAttributes::Attributes());
//     }
//   };
#pragma once

#include <tuple>

#include "internal/provider/models/conversions.h"

namespace internal::provider::models {

struct ObjectAttributes {
  fw::types::Int64 Id;
  fw::types::String CreatedOn;
  fw::types::String ModifiedOn;
  fw::types::Int64 OwnerUserId;
  fw::types::Map Meta;

  static auto Attributes() {
    using R = ObjectAttributes;
    return fw::Fields(fw::Field("id", &R::Id), fw::Field("created_on", &R::CreatedOn),
                      fw::Field("modified_on", &R::ModifiedOn), fw::Field("owner_user_id", &R::OwnerUserId),
                      fw::Field("meta", &R::Meta, fw::types::MapType(fw::types::StringType())));
  }

  // From a reply (an absent one reads as zeros).
  template <class Reply>
  void WriteObject(const fw::Context& ctx, const Reply* reply, fw::diag::Diagnostics& diags) {
    Id = fw::types::Int64::Value(GetId(reply));
    CreatedOn = fw::types::String::Value(GetCreatedOn(reply));
    ModifiedOn = fw::types::String::Value(GetModifiedOn(reply));
    OwnerUserId = fw::types::Int64::Value(GetOwnerUserId(reply));
    Meta = Take(MapMetaFrom(ctx, GetMeta(reply)), diags);
  }
};

// The certificate id of a reply into the record's: 0 and a string give null
// (see NullableIdFrom).
template <class Reply>
void WriteCertificateId(const Reply* reply, fw::types::Int64& certificateId) {
  certificateId = NullableIdFrom(CertificateIdOf(GetCertificateId(reply)));
}

struct HostAttributes {
  fw::types::Set DomainNames;
  fw::types::Int64 CertificateId;
  fw::types::Bool SslForced;
  fw::types::Bool HstsEnabled;
  fw::types::Bool HstsSubdomains;
  fw::types::Bool Http2Support;
  fw::types::String AdvancedConfig;
  fw::types::Bool Enabled;

  static auto Attributes() {
    using R = HostAttributes;
    return fw::Fields(fw::Field("domain_names", &R::DomainNames, fw::types::SetType(fw::types::StringType())),
                      fw::Field("certificate_id", &R::CertificateId), fw::Field("ssl_forced", &R::SslForced),
                      fw::Field("hsts_enabled", &R::HstsEnabled), fw::Field("hsts_subdomains", &R::HstsSubdomains),
                      fw::Field("http2_support", &R::Http2Support), fw::Field("advanced_config", &R::AdvancedConfig),
                      fw::Field("enabled", &R::Enabled));
  }

  // From a reply (an absent one reads as zeros).
  template <class Reply>
  void WriteHost(const fw::Context& ctx, const Reply* reply, fw::diag::Diagnostics& diags) {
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
  void FillHostBody(const fw::Context& ctx, Body& body, fw::diag::Diagnostics& diags) const {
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
