#include "internal/provider/models/certificate.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace internal::provider::models {

namespace {

using fw::types::Bool;
using fw::types::Int64;
using fw::types::String;
using Reply = quorvane::GetCertificates200ResponseInner;

// What a reply's meta member that may be left out gives: the held value
// when it is known, else null.
template <class V>
V Kept(const V& held) {
  return held.IsKnown() ? held : V::Null();
}

// A meta setting: as sent when the meta carries it, else Kept.
template <class V, class T>
V Setting(const std::pair<const T*, bool>& sent, const V& held) {
  return sent.second ? V::Value(*sent.first) : Kept(held);
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// An uploaded text as the reply's meta gives it back: one that is left out
// or empty keeps the held text (Kept); any other is taken as sent (the held
// text reformatted is kept by the attribute's semantic equality).
String UploadedText(const std::pair<const std::string*, bool>& sent, const String& held) {
  const bool lacking = !sent.second || std::all_of(sent.first->begin(), sent.first->end(), IsSpace);
  return lacking ? Kept(held) : String::Value(*sent.first);
}

// The attributes that every certificate record takes from the reply as sent.
template <class R>
void WriteShared(R& record, const fw::Context& ctx, const Reply* reply, fw::diag::Diagnostics& diags) {
  record.Id = Int64::Value(GetId(reply));
  record.CreatedOn = String::Value(GetCreatedOn(reply));
  record.ModifiedOn = String::Value(GetModifiedOn(reply));
  record.OwnerUserId = Int64::Value(GetOwnerUserId(reply));
  record.ExpiresOn = String::Value(GetExpiresOn(reply));
  record.DomainNames = Take(SetDomainNamesFrom(ctx, GetDomainNames(reply)), diags);
}

}  // namespace

void Certificate::Write(const fw::Context& ctx, const Reply* reply, fw::diag::Diagnostics& diags) {
  WriteShared(*this, ctx, reply, diags);
  Provider = String::Value(GetProvider(reply));
  NiceName = String::Value(GetNiceName(reply));
  Meta = Take(MapMetaFrom(ctx, GetMeta(reply).ToMap().first), diags);
}

void CertificateCustom::Write(const fw::Context& ctx, const Reply* reply, fw::diag::Diagnostics& diags) {
  WriteShared(*this, ctx, reply, diags);
  Name = String::Value(GetNiceName(reply));
  const auto meta = GetMeta(reply);
  Certificate = UploadedText(meta.GetCertificateOk(), Certificate);
  CertificateKey = UploadedText(meta.GetCertificateKeyOk(), CertificateKey);
}

quorvane::CreateCertificateRequest CertificateCustom::ToCreateRequest(const fw::Context&,
                                                                      fw::diag::Diagnostics&) const {
  auto body = quorvane::NewCreateCertificateRequest("other");
  body->SetNiceName(Name.ValueString());
  return std::move(*body);
}

void CertificateLetsencrypt::Write(const fw::Context& ctx, const Reply* reply, fw::diag::Diagnostics& diags) {
  WriteShared(*this, ctx, reply, diags);
  const auto meta = GetMeta(reply);
  LetsencryptEmail = Setting(meta.GetLetsencryptEmailOk(), LetsencryptEmail);
  LetsencryptAgree = Setting(meta.GetLetsencryptAgreeOk(), LetsencryptAgree);
  DnsChallenge = Setting(meta.GetDnsChallengeOk(), DnsChallenge);
  DnsProvider = Setting(meta.GetDnsProviderOk(), DnsProvider);
  DnsProviderCredentials = Setting(meta.GetDnsProviderCredentialsOk(), DnsProviderCredentials);
  PropagationSeconds = Setting(meta.GetPropagationSecondsOk(), PropagationSeconds);
}

quorvane::CreateCertificateRequest CertificateLetsencrypt::ToCreateRequest(const fw::Context& ctx,
                                                                           fw::diag::Diagnostics& diags) const {
  auto body = quorvane::NewCreateCertificateRequest("letsencrypt");
  body->SetDomainNames(Take(DomainNameElementsAs(ctx, DomainNames), diags));
  quorvane::GetCertificates200ResponseInnerMeta meta;
  meta.SetLetsencryptEmail(LetsencryptEmail.ValueString());
  meta.SetLetsencryptAgree(LetsencryptAgree.ValueBool());
  meta.SetDnsChallenge(DnsChallenge.ValueBool());
  // The DNS settings that are known: one left out of the configuration is
  // planned unknown, and the server's own default applies.
  if (DnsChallenge.ValueBool()) {
    if (DnsProvider.IsKnown()) meta.SetDnsProvider(DnsProvider.ValueString());
    if (DnsProviderCredentials.IsKnown()) meta.SetDnsProviderCredentials(DnsProviderCredentials.ValueString());
    if (PropagationSeconds.IsKnown()) meta.SetPropagationSeconds(PropagationSeconds.ValueInt64());
  }
  body->SetMeta(std::move(meta));
  return std::move(*body);
}

}  // namespace internal::provider::models
