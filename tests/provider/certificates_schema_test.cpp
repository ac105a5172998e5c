// The certificate components' schemas: in agreement with their state
// records, every configurable attribute replacing the certificate, and the
// secrets sensitive wherever they show.
#include <gtest/gtest.h>

#include <set>

#include "internal/provider/certificate_custom_resource.h"
#include "internal/provider/certificate_data_source.h"
#include "internal/provider/certificate_letsencrypt_resource.h"

namespace {

namespace provider = internal::provider;
namespace fw = platform::framework;
using Names = std::set<std::string>;

// Builds the four certificate schemas, two for resources and two for data sources, from their Kind
// classes and compares them with the record types and with fixed sets of names. The first test
// covers types and sensitive names, the second the plan modifiers, one validator and the defaults.
// Sensitive returns the marked names of one level of attributes as a set, so order plays no part.
// Nothing here needs a server or a run of Terraform.
Names Sensitive(const std::vector<fw::schema::Attribute>& attributes) {
  Names out;
  for (const auto& a : attributes) {
    if (a.IsSensitive()) out.insert(a.Name());
  }
  return out;
}

TEST(CertificateSchemas, AgreeWithTheStateRecords) {
  const auto custom = provider::CertificateCustomKind::ResourceSchema();
  const auto letsencrypt = provider::CertificateLetsencryptKind::ResourceSchema();
  const auto single = provider::CertificateKind::DataSourceSchema();
  const auto list = provider::CertificateKind::ListSchema();
  // Validate gives back a list of problems; an empty one means that the schema is consistent in
  // itself, and the description tells which of the four failed.
  for (const auto* s : {&custom, &letsencrypt, &single, &list}) {
    EXPECT_TRUE(s->Validate().empty()) << s->MarkdownDescription;
  }
  EXPECT_EQ(custom.ObjectType(), provider::models::CertificateCustom::GetType());
  EXPECT_EQ(letsencrypt.ObjectType(), provider::models::CertificateLetsencrypt::GetType());
  EXPECT_EQ(single.ObjectType(), provider::models::Certificate::GetType());
  EXPECT_EQ(list.ObjectType(), fw::ObjectTypeOf<provider::models::Certificates>());

  EXPECT_EQ(Sensitive(custom.Attributes), (Names{"certificate", "certificate_key"}));
  EXPECT_EQ(Sensitive(letsencrypt.Attributes), (Names{"dns_provider_credentials", "propagation_seconds"}));
  EXPECT_EQ(Sensitive(single.Attributes), Names{"meta"});
  // The attributes of one certificate sit a level down, under the list schema's first attribute;
  // at(0) throws if the schema has none.
  EXPECT_EQ(Sensitive(list.Attributes.at(0).NestedAttributes()), Names{"meta"});
  EXPECT_TRUE(single.Find("id")->IsRequired());
  EXPECT_EQ(single.Find("id")->MarkdownDescription(), "The Id of the certificate.");
  EXPECT_EQ(custom.Find("id")->MarkdownDescription(), "The ID of the certificate.");
}

// Certificates are replaced, never updated: every attribute that the
// configuration sets has the replacing modifier, and nothing else has.
TEST(CertificateSchemas, ConfigurableAttributesReplace) {
  // The text expected here is that of RequiresReplace; a kind that moves to a replacing modifier
  // with another text fails until this line follows.
  const std::string replaces = fw::planmodifier::RequiresReplace()->Description();
  struct Case {
    fw::schema::Schema schema;
    Names configurable;
  };
  for (const Case& k : {Case{provider::CertificateCustomKind::ResourceSchema(), {"name", "certificate", "certificate_key"}},
                        Case{provider::CertificateLetsencryptKind::ResourceSchema(),
                             {"domain_names", "letsencrypt_email", "letsencrypt_agree", "dns_challenge", "dns_provider",
                              "dns_provider_credentials", "propagation_seconds"}}}) {
    Names configurable;
    for (const auto& a : k.schema.Attributes) {
      // An optional attribute with a default, dns_challenge, counts as configurable too, because
      // the configuration may set it.
      const bool set = a.IsRequired() || a.IsOptional();
      if (set) configurable.insert(a.Name());
      bool replacing = false;
      for (const auto& m : a.PlanModifiers()) replacing = replacing || m->Description() == replaces;
      EXPECT_EQ(replacing, set) << a.Name();
    }
    EXPECT_EQ(configurable, k.configurable) << k.schema.MarkdownDescription;
  }
  const auto letsencrypt = provider::CertificateLetsencryptKind::ResourceSchema();
  EXPECT_EQ(letsencrypt.Find("letsencrypt_agree")->Validators().size(), 1U);
  // ASSERT and not EXPECT: the following line dereferences the default.
  ASSERT_TRUE(letsencrypt.Find("dns_challenge")->Default());
  EXPECT_EQ(*letsencrypt.Find("dns_challenge")->Default(), platform::values::Value::Bool(false));
  EXPECT_FALSE(letsencrypt.Find("dns_provider")->Default());
}

}  // namespace
