// 404-host records: the host object decoded and written again, and the two
// bodies.
#include <gtest/gtest.h>

#include "quorvane/model_create404_host_request.h"
#include "quorvane/model_get_dead_hosts_200_response_inner.h"
#include "quorvane/model_update_dead_host_request.h"
#include "tests/quorvane/models_cases.h"

namespace {

using namespace quorvane;
using namespace models;

const std::string kHost =
    R"({"id":4,"created_on":"2024-02-01 08:00:00","modified_on":"2024-02-01 08:00:00","owner_user_id":1,)"
    R"("domain_names":["old.example.com"],"certificate_id":0,"ssl_forced":false,"hsts_enabled":false,)"
    R"("hsts_subdomains":false,"http2_support":false,"advanced_config":"","enabled":true,)"
    R"("meta":{"nginx_online":true,"nginx_err":null}})";
const std::string kHostOut =
    R"({"advanced_config":"","certificate_id":0,"created_on":"2024-02-01 08:00:00",)"
    R"("domain_names":["old.example.com"],"enabled":true,"hsts_enabled":false,"hsts_subdomains":false,)"
    R"("http2_support":false,"id":4,"meta":{"nginx_err":null,"nginx_online":true},)"
    R"("modified_on":"2024-02-01 08:00:00","owner_user_id":1,"ssl_forced":false})";

TEST(DeadHostModels, HostDecodesAndIsWrittenAgain) {
  const std::string type = "json: cannot unmarshal ";
  models::Run<GetDeadHosts200ResponseInner>(
      kHost,
      {
          {kHost, kHostOut},
          // Expansions have no member here: they are extras.
          {Patch(kHost, {{"owner", models::kOwner}, {"n", "7"}}),
           Patch(kHostOut, {{"n", "7"}, {"owner", models::kOwnerOut}})},
          {Patch(kHost, {{"certificate_id", R"("12")"}}), Patch(kHostOut, {{"certificate_id", R"("12")"}})},
          {Patch(kHost, {{"certificate_id", "-3"}}), Patch(kHostOut, {{"certificate_id", "-3"}})},
          {Patch(kHost, {{"certificate_id", "null"}}), EmptyWrapper("GetProxyHosts200ResponseInnerCertificateId")},
          {Patch(kHost, {{"certificate_id", "2.5"}}), AnyOfFailed("GetProxyHosts200ResponseInnerCertificateId")},
          {Patch(kHost, {{"certificate_id", "[1]"}}), AnyOfFailed("GetProxyHosts200ResponseInnerCertificateId")},
          {Patch(kHost, {{"advanced_config", "null"}, {"meta", "null"}, {"domain_names", "null"}}),
           Patch(kHostOut, {{"domain_names", "null"}, {"meta", "null"}})},
          {Patch(kHost, {}, {"enabled"}), Missing("enabled")},
          {Patch(kHost, {}, {"id", "meta"}), Missing("id")},
          {"null", Missing("id")},
          {Patch(kHost, {{"id", R"("4")"}}), type + "string into field GetDeadHosts200ResponseInner.id of type int64"},
          {Patch(kHost, {{"ssl_forced", "0"}}),
           type + "number 0 into field GetDeadHosts200ResponseInner.ssl_forced of type bool"},
          {Patch(kHost, {{"owner_user_id", "1e2"}}),
           type + "number 1e2 into field GetDeadHosts200ResponseInner.owner_user_id of type int64"},
          {Patch(kHost, {{"id", "9223372036854775808"}}),
           type + "number 9223372036854775808 into field GetDeadHosts200ResponseInner.id of type int64"},
          {"[" + kHost + "]", type + "array into value of type GetDeadHosts200ResponseInner"},
      });
  models::Run<std::vector<GetDeadHosts200ResponseInner>>("[]", {{"[" + kHost + "]", "[" + kHostOut + "]"},
                                                                {"[null]", Missing("id")}});
}

TEST(DeadHostModels, ExtraNumbersAreHeldAsFloatingValues) {
  GetDeadHosts200ResponseInner host;
  ASSERT_FALSE(host.UnmarshalJSON(Patch(kHost, {{"n", "7"}})));
  EXPECT_EQ(host.AdditionalProperties.at("n"), Value(7.0));
  EXPECT_EQ(host.GetCertificateId().Int64, 0);
}

TEST(DeadHostModels, BodiesAreWrittenWithSetMembersOnly) {
  auto absent = NewCreate404HostRequest(std::nullopt);
  auto empty = NewCreate404HostRequest(std::vector<std::string>{});
  auto full = NewCreate404HostRequest(std::vector<std::string>{"a.example", "b.example"});
  GetProxyHosts200ResponseInnerCertificateId certificate;
  certificate.String = "new";
  full->SetCertificateId(certificate);
  full->SetSslForced(false);
  full->SetHstsEnabled(false);
  full->SetHstsSubdomains(true);
  full->SetHttp2Support(true);
  full->SetAdvancedConfig("");
  full->SetMeta(Object{});
  auto replaced = NewCreate404HostRequest(std::vector<std::string>{"a"});
  replaced->SetSslForced(true);
  replaced->AdditionalProperties = {{"ssl_forced", "x<y"}};

  auto update = NewUpdateDeadHostRequest();
  auto names = NewUpdateDeadHostRequest();
  names->SetDomainNames(std::vector<std::string>{});
  auto emptyCertificate = NewUpdateDeadHostRequest();
  emptyCertificate->SetCertificateId(GetProxyHosts200ResponseInnerCertificateId{});

  const std::pair<std::string, std::string> cases[] = {
      {models::Written(*absent), R"({"domain_names":null})"},
      {models::Written(*empty), R"({"domain_names":[]})"},
      {models::Written(*full),
       R"({"advanced_config":"","certificate_id":"new","domain_names":["a.example","b.example"],"hsts_enabled":false,)"
       R"("hsts_subdomains":true,"http2_support":true,"meta":{},"ssl_forced":false})"},
      {models::Written(*replaced), R"({"domain_names":["a"],"ssl_forced":"x\u003cy"})"},
      {models::Written(*update), "{}"},
      {models::Written(*names), R"({"domain_names":[]})"},
      {models::Written(*emptyCertificate), EmptyWrapper("GetProxyHosts200ResponseInnerCertificateId")},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  EXPECT_FALSE(update->HasDomainNames());
  EXPECT_TRUE(names->HasDomainNames()) << "an empty list is set";
}

TEST(DeadHostModels, BodiesDecodeByTheirForms) {
  const std::string body = R"({"domain_names":["a"],"ssl_forced":true})";
  models::Run<Create404HostRequest>(body, {
                                              {Patch(body, {{"certificate_id", "null"}}), body},
                                              {Patch(body, {{"certificate_id", "5"}}),
                                               R"({"certificate_id":5,"domain_names":["a"],"ssl_forced":true})"},
                                              {R"({"ssl_forced":true})", Missing("domain_names")},
                                          });
  models::Run<UpdateDeadHostRequest>(body, {
                                               {"null", "{}"},
                                               {R"({"certificate_id":true})",
                                                AnyOfFailed("GetProxyHosts200ResponseInnerCertificateId")},
                                               {R"({"meta":{"a":1},"other":"x"})", R"({"meta":{"a":1},"other":"x"})"},
                                           });
}

}  // namespace
