// Certificate records: the certificate object with its meta, the upload and
// validation replies, the create body and the error model.
#include <gtest/gtest.h>

#include "quorvane/model_create_certificate_400_response.h"
#include "quorvane/model_create_certificate_request.h"
#include "quorvane/model_get_certificates_200_response_inner.h"
#include "quorvane/model_upload_certificate_200_response.h"
#include "quorvane/model_validate_certificates_200_response.h"
#include "tests/quorvane/models_cases.h"

namespace {

using namespace quorvane;
using namespace models;

const std::string kValidation =
    R"({"certificate":{"cn":"app.example.com","issuer":"R3","dates":{"from":1711962000,"to":1719824400}},)"
    R"("certificate_key":true})";
const std::string kValidationOut =
    R"({"certificate":{"cn":"app.example.com","dates":{"from":1711962000,"to":1719824400},"issuer":"R3"},)"
    R"("certificate_key":true})";

TEST(CertificateModels, CertificateDecodesAndIsWrittenAgain) {
  const std::string meta = R"({"certificate":null,"letsencrypt_certificate":{},"propagation_seconds":30,"x":1})";
  models::Run<GetCertificates200ResponseInner>(
      kCertificate,
      {
          {kCertificate, kCertificateOut},
          {Patch(kCertificate, {{"owner", models::kOwner}}), Patch(kCertificateOut, {{"owner", models::kOwnerOut}})},
          {Patch(kCertificate, {{"owner", "null"}}), kCertificateOut},
          // meta is a record held by value: null decodes it as an empty one.
          {Patch(kCertificate, {{"meta", "null"}}), Patch(kCertificateOut, {{"meta", "{}"}})},
          {Patch(kCertificate, {{"meta", meta}}),
           Patch(kCertificateOut, {{"meta", R"({"letsencrypt_certificate":{},"propagation_seconds":30,"x":1})"}})},
          // The provider's pattern is only tested inside the expansion wrapper.
          {Patch(kCertificate, {{"provider", R"("acme")"}}), Patch(kCertificateOut, {{"provider", R"("acme")"}})},
          {Patch(kCertificate, {}, {"nice_name", "meta"}), Missing("nice_name")},
          {Patch(kCertificate, {}, {"expires_on"}), Missing("expires_on")},
          {Patch(kCertificate, {{"meta", R"({"propagation_seconds":1.5})"}}),
           "json: cannot unmarshal number 1.5 into field GetCertificates200ResponseInner.meta.propagation_seconds of type "
           "int64"},
          {Patch(kCertificate, {{"meta", R"("x")"}}),
           "json: cannot unmarshal string into field GetCertificates200ResponseInner.meta of type "
           "GetCertificates200ResponseInnerMeta"},
          {Patch(kCertificate, {{"owner", Patch(models::kOwner, {}, {"roles"})}}), Missing("roles")},
      });
}

TEST(CertificateModels, MetaMapHoldsSetMembersAndExtras) {
  GetCertificates200ResponseInnerMeta meta;
  ASSERT_FALSE(meta.UnmarshalJSON(
      R"({"certificate":null,"letsencrypt_certificate":{},"propagation_seconds":30,"dns_challenge":true,"x":1})"));
  EXPECT_FALSE(meta.HasCertificate());
  EXPECT_TRUE(meta.HasLetsencryptCertificate());
  const auto [map, err] = meta.ToMap();
  EXPECT_FALSE(err);
  ASSERT_EQ(map.size(), 4U);
  EXPECT_EQ(*map.at("propagation_seconds").As<std::int64_t>(), 30);
  EXPECT_EQ(*map.at("dns_challenge").As<bool>(), true);
  EXPECT_TRUE(map.at("letsencrypt_certificate").As<Object>()->empty());
  EXPECT_EQ(*map.at("x").As<Value>(), Value(1.0));
  EXPECT_EQ(meta.GetLetsencryptCertificateOk().second, true);
  GetCertificates200ResponseInnerMeta unset;
  EXPECT_EQ(unset.GetLetsencryptCertificateOk(), std::make_pair(std::optional<Object>(Object{}), false));
}

TEST(CertificateModels, UploadAndValidationReplies) {
  const std::string upload = R"({"certificate":"-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n",)"
                             R"("certificate_key":"-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n"})";
  models::Run<UploadCertificate200Response>(upload,
                                            {
                                                {upload, upload},
                                                {Patch(upload, {{"intermediate_certificate", R"("")"}}),
                                                 Patch(upload, {{"intermediate_certificate", R"("")"}})},
                                                {Patch(upload, {}, {"certificate_key"}), Missing("certificate_key")},
                                            });
  models::Run<ValidateCertificates200Response>(
      kValidation,
      {
          {kValidation, kValidationOut},
          {R"({"certificate":{"cn":"a","issuer":"b","dates":{"from":1}},"certificate_key":false})", Missing("to")},
          {R"({"certificate":null,"certificate_key":false})", Missing("cn")},
          {R"({"certificate":{"cn":"a","issuer":"b","dates":null},"certificate_key":false})", Missing("from")},
          {R"({"certificate":{"cn":"a","issuer":"b","dates":{"from":1,"to":2}},"certificate_key":"k"})",
           "json: cannot unmarshal string into field ValidateCertificates200Response.certificate_key of type bool"},
          {R"({"certificate":{"cn":"a","issuer":"b","dates":{"from":1,"to":2.5}},"certificate_key":true})",
           "json: cannot unmarshal number 2.5 into field ValidateCertificates200Response.certificate.dates.to of type "
           "int64"},
      });
}

TEST(CertificateModels, CreateBodyIsWrittenAsBuilt) {
  auto custom = NewCreateCertificateRequest("other");
  custom->SetNiceName("web");
  auto names = NewCreateCertificateRequest("letsencrypt");
  names->SetDomainNames(std::vector<std::string>{});
  auto letsencrypt = NewCreateCertificateRequest("letsencrypt");
  letsencrypt->SetDomainNames(std::vector<std::string>{"app.example.com"});
  GetCertificates200ResponseInnerMeta meta;
  meta.SetLetsencryptEmail("ops@example.com");
  meta.SetLetsencryptAgree(true);
  meta.SetDnsChallenge(false);
  meta.AdditionalProperties = {{"extra", Value()}};
  letsencrypt->SetMeta(meta);

  const std::pair<std::string, std::string> cases[] = {
      {models::Written(*custom), R"({"nice_name":"web","provider":"other"})"},
      {models::Written(*names), R"({"domain_names":[],"provider":"letsencrypt"})"},
      {models::Written(*NewCreateCertificateRequest("bogus")), R"({"provider":"bogus"})"},
      {models::Written(*letsencrypt),
       R"({"domain_names":["app.example.com"],"meta":{"dns_challenge":false,"extra":null,"letsencrypt_agree":true,)"
       R"("letsencrypt_email":"ops@example.com"},"provider":"letsencrypt"})"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  models::Run<CreateCertificateRequest>(R"({"provider":"other"})", {{R"({"nice_name":"x"})", Missing("provider")}});
}

TEST(CertificateModels, ErrorModelDecodesPlainly) {
  models::Run<CreateCertificate400Response>(
      "{}", {
                {R"({"error":{"code":400,"message":"bad"}})", R"({"error":{"code":400,"message":"bad"}})"},
                {R"({"error":null,"x":1})", "{}"},
                {"{}", "{}"},
                {"null", "{}"},
                {R"({"error":{"message":"m"}})", Missing("code")},
                {"[1]", "json: cannot unmarshal array into value of type CreateCertificate400Response"},
            });
}

}  // namespace
