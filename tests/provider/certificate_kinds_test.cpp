// The certificate kinds as data: schemas in agreement with their state
// records, every configurable attribute replacing the certificate, the
// secrets sensitive wherever they show, and which failed reads find a
// certificate gone.
#include <gtest/gtest.h>

#include <set>

#include "platform/framework/semantic.h"

#include "internal/provider/certificate.h"

namespace {

namespace provider = internal::provider;
namespace fw = platform::framework;
using Names = std::set<std::string>;

// Checks the certificate schemas and the provider's test for a vanished certificate directly in
// memory, with no server or terraform run. The schema tests build each schema from its traits
// class and compare its types, sensitive names, plan modifiers and defaults with lists written out
// here. The other two feed hand-made values to the functions that keep a held text and that judge
// a failed read. The tests share no state, so they can run in any order.
Names Sensitive(const std::vector<fw::schema::Attribute>& attributes) {
  Names out;
  // Looks at the given level only; nested attributes have to be passed in separately, as the list
  // schema's are below.
  for (const auto& a : attributes) {
    if (a.IsSensitive()) out.insert(a.Name());
  }
  return out;
}

TEST(CertificateKinds, AgreeWithTheStateRecords) {
  const auto custom = provider::CertificateCustomTraits::ResourceSchema();
  const auto letsencrypt = provider::CertificateLetsencryptTraits::ResourceSchema();
  const auto single = provider::CertificateTraits::DataSourceSchema();
  const auto list = provider::CertificateTraits::ListSchema();
  for (const auto* s : {&custom, &letsencrypt, &single, &list}) {
    EXPECT_TRUE(s->Validate().empty()) << s->MarkdownDescription;
  }
  // An attribute added to, removed from or retyped in only one of the schema and its record makes
  // these types differ.
  EXPECT_EQ(custom.ObjectType(), provider::models::CertificateCustom::GetType());
  EXPECT_EQ(letsencrypt.ObjectType(), provider::models::CertificateLetsencrypt::GetType());
  EXPECT_EQ(single.ObjectType(), provider::models::Certificate::GetType());
  EXPECT_EQ(list.ObjectType(), fw::ObjectTypeOf<provider::models::Certificates>());

  EXPECT_EQ(Sensitive(custom.Attributes), (Names{"certificate", "certificate_key"}));
  EXPECT_EQ(Sensitive(letsencrypt.Attributes), (Names{"dns_provider_credentials", "propagation_seconds"}));
  EXPECT_EQ(Sensitive(single.Attributes), Names{"meta"});
  // Relies on the nested certificates being the list schema's first attribute.
  EXPECT_EQ(Sensitive(list.Attributes.at(0).NestedAttributes()), Names{"meta"});
  EXPECT_TRUE(single.Find("id")->IsRequired());
  // The two descriptions differ in "Id" and "ID", and the comparison is exact, so making them
  // uniform in the provider fails here.
  EXPECT_EQ(single.Find("id")->MarkdownDescription(), "The Id of the certificate.");
  EXPECT_EQ(custom.Find("id")->MarkdownDescription(), "The ID of the certificate.");
}

// Certificates are replaced, never updated: every attribute that the
// configuration sets has a replacing modifier (some of which adopt what the
// server keeps without showing it), and nothing else has.
TEST(CertificateKinds, ConfigurableAttributesReplace) {
  // A modifier is recognized by the start of its description alone. Rewording that text in the
  // provider fails this test even if the behaviour stays the same.
  const std::string replaces = "If the value of this attribute changes";
  struct Case {
    fw::schema::Schema schema;
    Names configurable;
  };
  for (const Case& k :
       {Case{provider::CertificateCustomTraits::ResourceSchema(), {"name", "certificate", "certificate_key"}},
        Case{provider::CertificateLetsencryptTraits::ResourceSchema(),
             {"domain_names", "letsencrypt_email", "letsencrypt_agree", "dns_challenge", "dns_provider",
              "dns_provider_credentials", "propagation_seconds"}}}) {
    Names configurable;
    for (const auto& a : k.schema.Attributes) {
      // Attributes that are only computed, such as id, are neither required nor optional and so
      // count as not configurable.
      const bool set = a.IsRequired() || a.IsOptional();
      if (set) configurable.insert(a.Name());
      bool replacing = false;
      // One replacing modifier is enough; others on the same attribute don't matter.
      for (const auto& m : a.PlanModifiers()) replacing = replacing || m->Description().starts_with(replaces);
      // Works in both directions: a configurable attribute without a replacing modifier fails, and
      // so does a computed one that has it.
      EXPECT_EQ(replacing, set) << a.Name();
    }
    // Catches an attribute that was added or dropped together with its modifier, which the check
    // inside the loop would accept.
    EXPECT_EQ(configurable, k.configurable) << k.schema.MarkdownDescription;
  }
  const auto letsencrypt = provider::CertificateLetsencryptTraits::ResourceSchema();
  EXPECT_EQ(letsencrypt.Find("letsencrypt_agree")->Validators().size(), 1U);
  // Stops the test here if there is no default, since the next line dereferences it.
  ASSERT_TRUE(letsencrypt.Find("dns_challenge")->Default());
  EXPECT_EQ(*letsencrypt.Find("dns_challenge")->Default(), platform::values::Value::Bool(false));
  EXPECT_FALSE(letsencrypt.Find("dns_provider")->Default());
}

// The texts of a custom certificate that the server gives back with other
// line ends or wrapping keep the form that Terraform holds.
TEST(CertificateKinds, ReformattedTextsKeepTheHeldForm) {
  using platform::values::Value;
  const auto schema = provider::CertificateCustomTraits::ResourceSchema();
  const std::string pem = "-----BEGIN CERTIFICATE-----\nMIIBszCC\nZm9vYmFy\n-----END CERTIFICATE-----\n";
  // The same Base64 as in `pem`, MIIBszCCZm9vYmFy, but on one line instead of two, with CRLF line
  // ends and no final newline.
  const std::string crlf = "-----BEGIN CERTIFICATE-----\r\nMIIBszCCZm9vYmFy\r\n-----END CERTIFICATE-----";
  const Value held = Value::Object(schema.ObjectType(), {{"certificate", Value::String(pem)},
                                                         {"certificate_key", Value::String(pem)},
                                                         {"name", Value::String("web")}});
  // The name differs from the held one by a trailing space only, to show that whitespace is
  // ignored for the two texts and not for every string.
  const Value shown = Value::Object(schema.ObjectType(), {{"certificate", Value::String(crlf)},
                                                          {"certificate_key", Value::String(crlf)},
                                                          {"name", Value::String("web ")}});
  // The order of the arguments matters: the server's form comes first, and the held form replaces
  // it where the attribute treats the two as equal.
  const Value kept = fw::semantic::KeepEquals(schema, shown, held);
  EXPECT_EQ(*kept.Attribute("certificate"), Value::String(pem));
  EXPECT_EQ(*kept.Attribute("certificate_key"), Value::String(pem));
  EXPECT_EQ(*kept.Attribute("name"), Value::String("web ")) << "a name is no text to reformat";
}

// The custom certificate compares the error text; the Let's Encrypt
// certificate takes any 404 reply.
TEST(CertificateKinds, ReadsThatFindTheCertificateGone) {
  using Call = quorvane::CallResult<quorvane::One<quorvane::GetCertificates200ResponseInner>>;
  auto call = [](int status, const std::string& text) {
    Call c;
    // Status 0 stands for a call that got no reply: the error has a text, but `response` stays
    // null.
    if (status != 0) {
      c.response = std::make_shared<quorvane::HTTPResponse>();
      c.response->StatusCode = status;
      c.response->Status = text;
      c.err = quorvane::error(std::make_shared<quorvane::GenericOpenAPIError>("", text));
    } else {
      c.err = quorvane::NewError(text);
    }
    return c;
  };
  struct Case {
    Call call;
    bool custom, letsencrypt;
  };
  // "404 Gone" has the right status but the wrong text, so only Let's Encrypt accepts it. The text
  // "404 Not Found" without a reply is the reverse, and only the custom kind accepts it. A 500 and
  // a successful call mean gone for neither.
  for (const Case& k : {Case{call(404, "404 Not Found"), true, true}, Case{call(404, "404 Gone"), false, true},
                        Case{call(0, "404 Not Found"), true, false},
                        Case{call(500, "500 Internal Server Error"), false, false}, Case{Call{}, false, false}}) {
    const std::string what = k.call.err ? k.call.err.Error() : "success";
    EXPECT_EQ(provider::lifecycle::Gone<provider::CertificateCustomTraits>(k.call), k.custom) << what;
    EXPECT_EQ(provider::lifecycle::Gone<provider::CertificateLetsencryptTraits>(k.call), k.letsencrypt) << what;
  }
}

}  // namespace
