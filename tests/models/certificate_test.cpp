// The certificate state models: replies into Terraform values, plans into the
// create bodies, and the round trip of a plan through a server that echoes
// less than it was sent.
#include <gtest/gtest.h>

#include "internal/provider/models/certificate.h"

namespace {

using namespace internal::provider::models;
using fw::types::Bool;
using fw::types::Int64;
using fw::types::String;

const fw::Context ctx;

// Two body lines and a final newline. The tests on rewritten texts vary exactly these line breaks.
const char* const kPem = "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\nZm9vYmFy\n-----END CERTIFICATE-----\n";

// A certificate reply with the given meta object, of the given supplier.
quorvane::GetCertificates200ResponseInner Reply(const std::string& meta, const std::string& supplier = "other") {
  const std::string text =
      R"({"id": 7, "created_on": "2024-05-01T12:00:00.000Z", "modified_on": "2024-05-02T08:30:00.000Z",
    "owner_user_id": 3, "provider": ")" +
      supplier +
      R"(", "nice_name": "web", "domain_names": ["b.example", "a.example"],
    "expires_on": "2025-05-01T12:00:00.000Z", "meta": )" +
      meta + "}";
  quorvane::GetCertificates200ResponseInner reply;
  const auto err = reply.UnmarshalJSON(text);
  EXPECT_FALSE(err) << err.Error();
  return reply;
}

// The elements of a map of strings, null ones as "(null)".
std::map<std::string, std::string> Texts(const fw::types::Map& m) {
  std::map<std::string, std::string> out;
  // The marker keeps a null element visible in a comparison, where it could otherwise pass for an
  // empty text or go missing.
  for (const auto& [k, v] : m.Elements()) out[k] = v.IsNull() ? "(null)" : v.AsString();
  return out;
}

// Reads the set through the models' own conversion and sorts the result, as the set gives no order
// to compare by.
std::vector<std::string> Names(const fw::types::Set& set) {
  auto [names, diags] = DomainNameElementsAs(ctx, set);
  EXPECT_TRUE(diags.empty());
  std::sort(names.begin(), names.end());
  return names;
}

// The record converts to its own object type, as the state does.
template <class R>
void ExpectConverts(const R& record) {
  // Catches a record whose fields and declared type have drifted apart: the conversion would then
  // report diagnostics or give an unknown object.
  auto [object, diags] = fw::types::ObjectValueFrom(ctx, R::GetType(), record);
  EXPECT_TRUE(diags.empty());
  EXPECT_FALSE(object.IsUnknown());
}

TEST(CertificateWrite, EveryAttributeAndTheWholeMeta) {
  Certificate cert;
  fw::diag::Diagnostics diags;
  const auto reply = Reply(R"({"certificate": "CERT", "certificate_key": "KEY", "letsencrypt_agree": true,
    "propagation_seconds": 120, "dns_provider": null, "letsencrypt_certificate": {"cn": "a", "n": 2}, "extra": 1.5})");
  cert.Write(ctx, &reply, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(cert.Id, Int64::Value(7));
  EXPECT_EQ(cert.CreatedOn, String::Value("2024-05-01T12:00:00.000Z"));
  EXPECT_EQ(cert.ModifiedOn, String::Value("2024-05-02T08:30:00.000Z"));
  EXPECT_EQ(cert.OwnerUserId, Int64::Value(3));
  EXPECT_EQ(cert.Provider, String::Value("other"));
  EXPECT_EQ(cert.NiceName, String::Value("web"));
  EXPECT_EQ(cert.ExpiresOn, String::Value("2025-05-01T12:00:00.000Z"));
  EXPECT_EQ(Names(cert.DomainNames), (std::vector<std::string>{"a.example", "b.example"}));
  EXPECT_EQ(Texts(cert.Meta), (std::map<std::string, std::string>{{"certificate", "CERT"},
                                                                  {"certificate_key", "KEY"},
                                                                  {"letsencrypt_agree", "true"},
                                                                  {"propagation_seconds", "120"},
                                                                  {"letsencrypt_certificate", "map[cn:a n:2]"},
                                                                  {"extra", "1.5"}}));
  ExpectConverts(cert);

  // The supplier is copied as sent, whatever it is.
  for (const char* supplier : {"letsencrypt", "somebody"}) {
    const auto other = Reply("{}", supplier);
    cert.Write(ctx, &other, diags);
    EXPECT_EQ(cert.Provider, String::Value(supplier));
    EXPECT_TRUE(cert.Meta.IsNull()) << "an empty meta gives a null map";
  }
}

// Without a reply, plain attributes fall to 0 or the empty text, while the domain names, the meta
// and the settings read from it become null. This differs from the access-list models, whose sets
// become empty.
TEST(CertificateWrite, AbsentReplyGivesZeros) {
  Certificate cert;
  CertificateCustom custom;
  CertificateLetsencrypt letsencrypt;
  fw::diag::Diagnostics diags;
  cert.Write(ctx, nullptr, diags);
  custom.Write(ctx, nullptr, diags);
  letsencrypt.Write(ctx, nullptr, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(cert.Id, Int64::Value(0));
  EXPECT_EQ(cert.Provider, String::Value(""));
  EXPECT_TRUE(cert.Meta.IsNull());
  EXPECT_TRUE(cert.DomainNames.IsNull());
  EXPECT_EQ(custom.Id, Int64::Value(0));
  EXPECT_EQ(custom.Name, String::Value(""));
  EXPECT_TRUE(custom.Certificate.IsNull());
  EXPECT_TRUE(custom.CertificateKey.IsNull());
  EXPECT_EQ(letsencrypt.ExpiresOn, String::Value(""));
  EXPECT_TRUE(letsencrypt.LetsencryptAgree.IsNull());
  EXPECT_TRUE(letsencrypt.PropagationSeconds.IsNull());
}

TEST(CertificateCustomWrite, AttributesFromTheReply) {
  CertificateCustom custom;
  fw::diag::Diagnostics diags;
  // The two texts live inside the reply's meta, not beside the name and the dates, and Write lifts
  // them out into attributes of their own.
  const auto reply = Reply(R"({"certificate": "CERT", "certificate_key": "KEY", "dns_challenge": true})");
  custom.Write(ctx, &reply, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(custom.Id, Int64::Value(7));
  EXPECT_EQ(custom.OwnerUserId, Int64::Value(3));
  // The attribute is called Name here, but it is filled from the reply's "nice_name".
  EXPECT_EQ(custom.Name, String::Value("web"));
  EXPECT_EQ(custom.Certificate, String::Value("CERT"));
  EXPECT_EQ(custom.CertificateKey, String::Value("KEY"));
  EXPECT_EQ(custom.ExpiresOn, String::Value("2025-05-01T12:00:00.000Z"));
  EXPECT_EQ(Names(custom.DomainNames), (std::vector<std::string>{"a.example", "b.example"}));
  ExpectConverts(custom);
}

// The texts that the reply's meta gives back against what the record held:
// the plan after upload, the prior state on a later read, null on import. A
// reformatted text is taken as sent here; the resource schema's semantic
// equality then keeps the held form (tests/provider/certificate_kinds_test).
TEST(CertificateCustomWrite, UploadedTextsSurviveOmission) {
  const std::string crlf =
      "-----BEGIN CERTIFICATE-----\r\nMIIBszCCAVmgAwIBAgIU\r\nZm9vYmFy\r\n-----END CERTIFICATE-----";
  const std::string rewrapped = "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUZm9vYmFy\n-----END CERTIFICATE-----";
  struct Case {
    const char* what;
    String held;
    std::optional<std::string> sent;  // none: the meta lacks the member
    String want;
  };
  for (const Case& k : {
           Case{"import takes the text", String::Null(), kPem, String::Value(kPem)},
           Case{"import of a hidden text", String::Null(), std::nullopt, String::Null()},
           Case{"left out", String::Value(kPem), std::nullopt, String::Value(kPem)},
           Case{"sent empty", String::Value(kPem), "", String::Value(kPem)},
           Case{"line ends rewritten", String::Value(kPem), crlf, String::Value(crlf)},
           Case{"lines rewrapped", String::Value(kPem), rewrapped, String::Value(rewrapped)},
           Case{"sent unchanged", String::Value(kPem), kPem, String::Value(kPem)},
           Case{"a different text shows", String::Value(kPem), "OTHER", String::Value("OTHER")},
           Case{"never unknown", String::Unknown(), std::nullopt, String::Null()},
           Case{"unknown takes the text", String::Unknown(), "OTHER", String::Value("OTHER")},
       }) {
    std::string member = "null";
    if (k.sent) {
      member.clear();
      ASSERT_FALSE(quorvane::MapValue(*k.sent).Encode(member));
    }
    std::string body = R"({"certificate": )";
    body.append(member).append(R"(, "certificate_key": )").append(member).append("}");
    const auto reply = Reply(body);
    CertificateCustom custom;
    custom.Certificate = custom.CertificateKey = k.held;
    fw::diag::Diagnostics diags;
    custom.Write(ctx, &reply, diags);
    EXPECT_EQ(custom.Certificate, k.want) << k.what;
    EXPECT_EQ(custom.CertificateKey, k.want) << k.what;
  }
}

// The certificate, its key and the domain names are set on the plan but must not show up in the
// create body.
TEST(CertificateCustomBody, OnlyProviderAndName) {
  fw::diag::Diagnostics diags;
  CertificateCustom plan;
  plan.Name = String::Value("web");
  plan.Certificate = String::Value(kPem);
  plan.CertificateKey = String::Value("KEY");
  plan.DomainNames = fw::types::Set::Unknown(fw::types::StringType());
  EXPECT_EQ(plan.ToCreateRequest(ctx, diags).MarshalJSON().first, R"({"nice_name":"web","provider":"other"})");
  // An unknown name is sent as the empty text and reports no error.
  plan.Name = String::Unknown();
  EXPECT_EQ(plan.ToCreateRequest(ctx, diags).MarshalJSON().first, R"({"nice_name":"","provider":"other"})");
  EXPECT_TRUE(diags.empty());
}

// The DNS settings of a plan.
struct Dns {
  // Just these four settings vary between tests; Plan fills in the rest of the record.
  bool challenge = false;
  // Unknown is the default because an attribute that the configuration leaves out, and that the
  // provider may fill in, reaches the plan as unknown and not as null.
  String provider = String::Unknown(), credentials = String::Unknown();
  Int64 seconds = Int64::Unknown();
};

// A plan as the framework reads it: the five computed-only attributes unknown
// and, by default, the unconfigured DNS settings unknown.
CertificateLetsencrypt Plan(const Dns& dns = {}) {
  CertificateLetsencrypt plan;
  plan.Id = plan.OwnerUserId = Int64::Unknown();
  plan.CreatedOn = plan.ModifiedOn = plan.ExpiresOn = String::Unknown();
  // The conversion returns the set together with its diagnostics, and `.first` keeps the set.
  plan.DomainNames = SetDomainNamesFrom(ctx, std::vector<std::string>{"a.example"}).first;
  plan.LetsencryptEmail = String::Value("ops@example.com");
  // Known and true by default, so a later test can tell a false sent by the server from the
  // planned value.
  plan.LetsencryptAgree = Bool::Value(true);
  plan.DnsChallenge = Bool::Value(dns.challenge);
  plan.DnsProvider = dns.provider;
  plan.DnsProviderCredentials = dns.credentials;
  plan.PropagationSeconds = dns.seconds;
  return plan;
}

TEST(CertificateLetsencryptBody, DnsSettingsOnlyWithTheChallenge) {
  const std::string head = R"({"domain_names":["a.example"],"meta":{)";
  const std::string tail = R"("letsencrypt_agree":true,"letsencrypt_email":"ops@example.com")";
  const String cloud = String::Value("cloud"), token = String::Value("token");
  const std::string dns = R"("dns_challenge":true,"dns_provider":"cloud","dns_provider_credentials":"token",)";
  struct Case {
    const char* what;
    Dns dns;
    std::string meta;
  };
  for (const Case& k : {
           Case{"no challenge", {false, cloud, token, Int64::Value(60)}, R"("dns_challenge":false,)" + tail},
           Case{"seconds null", {true, cloud, token, Int64::Null()}, dns + tail},
           // Left out of the configuration: the server's default wait.
           Case{"seconds unknown", {true, cloud, token, Int64::Unknown()}, dns + tail},
           Case{"seconds set", {true, cloud, token, Int64::Value(120)}, dns + tail + R"(,"propagation_seconds":120)"},
           Case{"seconds 0", {true, cloud, token, Int64::Value(0)}, dns + tail + R"(,"propagation_seconds":0)"},
           Case{"dns_provider unconfigured",
                {true, String::Unknown(), String::Null(), Int64::Null()},
                R"("dns_challenge":true,)" + tail},
           Case{"empty texts configured",
                {true, String::Value(""), String::Value(""), Int64::Unknown()},
                R"("dns_challenge":true,"dns_provider":"","dns_provider_credentials":"",)" + tail},
       }) {
    const CertificateLetsencrypt plan = Plan(k.dns);
    fw::diag::Diagnostics diags;
    EXPECT_EQ(plan.ToCreateRequest(ctx, diags).MarshalJSON().first, head + k.meta + R"(},"provider":"letsencrypt"})")
        << k.what;
    EXPECT_TRUE(diags.empty()) << k.what;
  }
}

TEST(CertificateLetsencryptBody, DomainNamesAlwaysAList) {
  CertificateLetsencrypt plan = Plan();
  // A null set is an ordinary "no names": the body carries an empty list and no error is reported.
  plan.DomainNames = fw::types::Set::Null(fw::types::StringType());
  fw::diag::Diagnostics diags;
  auto body = plan.ToCreateRequest(ctx, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(body.GetDomainNames(), std::vector<std::string>{});
  // This body leaves the name out, whereas the one for a custom certificate sends it even when
  // empty.
  EXPECT_FALSE(body.HasNiceName());

  // An unknown set cannot be read, so it gives an error as well as the empty list. The diagnostics
  // are shared with the first call, which left them empty, so the count of 1 belongs to this call.
  plan.DomainNames = fw::types::Set::Unknown(fw::types::StringType());
  body = plan.ToCreateRequest(ctx, diags);
  EXPECT_EQ(diags.ErrorsCount(), 1U) << "the body is built all the same";
  EXPECT_EQ(body.GetDomainNames(), std::vector<std::string>{});
  EXPECT_EQ(body.GetProvider(), "letsencrypt");
}

TEST(CertificateLetsencryptWrite, SettingsFromTheMeta) {
  // Starts from a plan with known values that differ from the reply, among them the email and the
  // agreement. The checks therefore show that a sent value replaces a held one.
  CertificateLetsencrypt cert = Plan();
  fw::diag::Diagnostics diags;
  const auto reply = Reply(R"({"letsencrypt_email": "other@example.com", "letsencrypt_agree": false,
    "dns_challenge": true, "dns_provider": "cloud", "dns_provider_credentials": "token", "propagation_seconds": 30,
    "letsencrypt_certificate": {}})",
                           "letsencrypt");
  cert.Write(ctx, &reply, diags);
  EXPECT_TRUE(diags.empty());
  EXPECT_EQ(cert.Id, Int64::Value(7));
  EXPECT_EQ(cert.ExpiresOn, String::Value("2025-05-01T12:00:00.000Z"));
  EXPECT_EQ(Names(cert.DomainNames), (std::vector<std::string>{"a.example", "b.example"}));
  EXPECT_EQ(cert.LetsencryptEmail, String::Value("other@example.com"));
  // False must not be mistaken for a missing member, which would have kept the planned true.
  EXPECT_EQ(cert.LetsencryptAgree, Bool::Value(false)) << "a sent false is known";
  EXPECT_EQ(cert.DnsChallenge, Bool::Value(true));
  EXPECT_EQ(cert.DnsProvider, String::Value("cloud"));
  EXPECT_EQ(cert.DnsProviderCredentials, String::Value("token"));
  EXPECT_EQ(cert.PropagationSeconds, Int64::Value(30));
  ExpectConverts(cert);
}

// Settings that the meta leaves out: known values stay, everything else
// becomes null, and nothing stays unknown.
TEST(CertificateLetsencryptWrite, SettingsTheMetaLeavesOut) {
  // With an empty meta, what the settings become depends entirely on what the record held before
  // Write, which the three records below vary.
  const auto reply = Reply("{}", "letsencrypt");
  fw::diag::Diagnostics diags;

  CertificateLetsencrypt planned = Plan();
  planned.Write(ctx, &reply, diags);
  EXPECT_EQ(planned.LetsencryptEmail, String::Value("ops@example.com"));
  EXPECT_EQ(planned.LetsencryptAgree, Bool::Value(true));
  // A known false is kept like any other known value. The three unknown settings after it turn
  // into null.
  EXPECT_EQ(planned.DnsChallenge, Bool::Value(false));
  EXPECT_EQ(planned.DnsProvider, String::Null());
  EXPECT_EQ(planned.DnsProviderCredentials, String::Null());
  EXPECT_EQ(planned.PropagationSeconds, Int64::Null());

  CertificateLetsencrypt prior = Plan();
  prior.DnsProvider = String::Value("cloud");
  prior.DnsProviderCredentials = String::Value("token");
  // Zero is a known value and has to survive. A check for "not zero" in place of "known" would
  // lose it here.
  prior.PropagationSeconds = Int64::Value(0);
  prior.Write(ctx, &reply, diags);
  EXPECT_EQ(prior.DnsProvider, String::Value("cloud"));
  EXPECT_EQ(prior.DnsProviderCredentials, String::Value("token"));
  EXPECT_EQ(prior.PropagationSeconds, Int64::Value(0));

  // Default-constructed, as on an import: its settings are null to begin with and stay null.
  CertificateLetsencrypt imported;
  imported.Write(ctx, &reply, diags);
  EXPECT_TRUE(imported.LetsencryptEmail.IsNull());
  EXPECT_TRUE(imported.LetsencryptAgree.IsNull());
  EXPECT_TRUE(imported.DnsChallenge.IsNull());
  EXPECT_TRUE(imported.DnsProvider.IsNull());
  EXPECT_TRUE(imported.DnsProviderCredentials.IsNull());
  EXPECT_TRUE(imported.PropagationSeconds.IsNull());
  EXPECT_TRUE(diags.empty());
}

// Whether an applied value may stand for a planned one: an unknown plan takes
// any known value, a known plan only itself.
template <class V>
bool Fulfils(const V& applied, const V& planned) {
  // Comes first because an unknown applied value is a failure even when the plan was unknown too.
  // Null counts as known here, so a null result does satisfy an unknown plan.
  if (applied.IsUnknown()) return false;
  return planned.IsUnknown() || applied == planned;
}

// A plan applied against a server that stores what the body carries and
// echoes it, or echoes less: the state holds every configured value and no
// unknown one, as Terraform demands of an apply.
TEST(CertificateLetsencryptWrite, AppliedStateFulfilsThePlan) {
  const String cloud = String::Value("cloud"), token = String::Value("token");
  struct Case {
    const char* what;
    Dns dns;
    std::vector<std::string> omitted;  // meta members the server leaves out
  };
  for (const Case& k : {
           Case{"defaults", {}, {}},
           Case{"dns_provider without the challenge", {false, cloud, token, Int64::Value(60)}, {}},
           Case{"challenge", {true, cloud, token, Int64::Value(60)}, {}},
           Case{"challenge with unknowns", {true, String::Unknown(), String::Unknown(), Int64::Unknown()}, {}},
           Case{"secrets not echoed",
                {true, cloud, token, Int64::Value(60)},
                {"dns_provider_credentials", "propagation_seconds"}},
           Case{"settings not echoed",
                {true, cloud, token, Int64::Null()},
                {"letsencrypt_email", "letsencrypt_agree", "dns_challenge", "dns_provider"}},
       }) {
    const CertificateLetsencrypt plan = Plan(k.dns);
    fw::diag::Diagnostics diags;
    auto meta = plan.ToCreateRequest(ctx, diags).GetMeta().ToMap().first;
    for (const auto& name : k.omitted) meta.erase(name);
    std::string echoed;
    ASSERT_FALSE(quorvane::MapValue(meta).Encode(echoed));

    CertificateLetsencrypt applied = plan;
    const auto reply = Reply(echoed, "letsencrypt");
    applied.Write(ctx, &reply, diags);
    EXPECT_TRUE(diags.empty()) << k.what;
    EXPECT_TRUE(Fulfils(applied.LetsencryptEmail, plan.LetsencryptEmail)) << k.what;
    EXPECT_TRUE(Fulfils(applied.LetsencryptAgree, plan.LetsencryptAgree)) << k.what;
    EXPECT_TRUE(Fulfils(applied.DnsChallenge, plan.DnsChallenge)) << k.what;
    EXPECT_TRUE(Fulfils(applied.DnsProvider, plan.DnsProvider)) << k.what;
    EXPECT_TRUE(Fulfils(applied.DnsProviderCredentials, plan.DnsProviderCredentials)) << k.what;
    EXPECT_TRUE(Fulfils(applied.PropagationSeconds, plan.PropagationSeconds)) << k.what;
    EXPECT_TRUE(Fulfils(applied.Id, plan.Id) && Fulfils(applied.ExpiresOn, plan.ExpiresOn)) << k.what;
  }
}

TEST(CertificatesWrite, OneElementPerCertificate) {
  Certificates list;
  fw::diag::Diagnostics diags;
  list.Write(ctx, {}, diags);
  EXPECT_FALSE(list.Items.IsNull());
  EXPECT_FALSE(list.Items.IsUnknown());
  EXPECT_TRUE(list.Items.Elements().empty());
  EXPECT_EQ(list.Items.ElementType(), Certificate::GetType());

  auto second = Reply(R"({"dns_challenge": true})", "letsencrypt");
  second.SetId(8);
  list.Write(ctx, {Reply("{}"), second}, diags);
  EXPECT_TRUE(diags.empty());
  ASSERT_EQ(list.Items.Elements().size(), 2U);
  std::map<std::int64_t, std::string> suppliers;
  for (const auto& e : list.Items.Elements()) {
    suppliers[e.Attribute("id")->AsNumber().ToInt64().value_or(-1)] = e.Attribute("provider_name")->AsString();
  }
  EXPECT_EQ(suppliers, (std::map<std::int64_t, std::string>{{7, "other"}, {8, "letsencrypt"}}));
}

}  // namespace
