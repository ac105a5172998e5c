// Proxy-host records: the reply with its expansions, decoded and written
// again; the two bodies as the provider builds them.
#include <gtest/gtest.h>

#include "quorvane/model_create_proxy_host_request.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner.h"
#include "quorvane/model_update_proxy_host_request.h"
#include "tests/quorvane/models_cases.h"

namespace {

using namespace quorvane;
using namespace models;

const std::string kHost =
    R"({"id":7,"created_on":"2024-05-01 10:00:00","modified_on":"2024-05-02 11:30:00","owner_user_id":1,)"
    R"("domain_names":["app.example.com","www.app.example.com"],"forward_host":"10.0.0.5","forward_port":8080,)"
    R"("access_list_id":0,"certificate_id":3,"ssl_forced":true,"caching_enabled":false,"block_exploits":true,)"
    R"("advanced_config":"","meta":{"letsencrypt_agree":false,"dns_challenge":false,"nginx_online":true,)"
    R"("nginx_err":null},"allow_websocket_upgrade":true,"http2_support":true,"forward_scheme":"http","enabled":true,)"
    R"("locations":[{"id":1,"path":"/api","forward_scheme":"http","forward_host":"10.0.0.6","forward_port":9000,)"
    R"("forward_path":"/v1"}],"hsts_enabled":false,"hsts_subdomains":false})";
const std::string kHostOut =
    R"({"access_list_id":0,"advanced_config":"","allow_websocket_upgrade":true,"block_exploits":true,)"
    R"("caching_enabled":false,"certificate_id":3,"created_on":"2024-05-01 10:00:00",)"
    R"("domain_names":["app.example.com","www.app.example.com"],"enabled":true,"forward_host":"10.0.0.5",)"
    R"("forward_port":8080,"forward_scheme":"http","hsts_enabled":false,"hsts_subdomains":false,)"
    R"("http2_support":true,"id":7,"locations":[{"forward_host":"10.0.0.6","forward_path":"/v1",)"
    R"("forward_port":9000,"forward_scheme":"http","id":1,"path":"/api"}],)"
    R"("meta":{"dns_challenge":false,"letsencrypt_agree":false,"nginx_err":null,"nginx_online":true},)"
    R"("modified_on":"2024-05-02 11:30:00","owner_user_id":1,"ssl_forced":true})";
const std::string kLocation = R"({"path":"/","forward_scheme":"https","forward_host":"b","forward_port":443})";

std::string WithLocation(const std::string& location) { return Patch(kHost, {{"locations", "[" + location + "]"}}); }

TEST(ProxyHostModels, ReplyDecodesAndIsWrittenAgain) {
  const std::string type = "json: cannot unmarshal ";
  models::Run<GetProxyHosts200ResponseInner>(
      kHost,
      {
          {kHost, kHostOut},
          // Extras are kept byte for byte; a name matching a member only in
          // case is an extra too, and the exact member wins.
          {Patch(kHost, {{"Id", "9"}, {"nginx", R"({"x":[1,2.5]})"}}),
           Patch(kHostOut, {{"Id", "9"}, {"nginx", R"({"x":[1,2.5]})"}})},
          // The three expansions.
          {Patch(kHost, {{"certificate", models::kCertificate},
                         {"owner", models::kOwner},
                         {"access_list", models::kAccessList}}),
           Patch(kHostOut, {{"access_list", models::kAccessListOut},
                            {"certificate", models::kCertificateOut},
                            {"owner", models::kOwnerOut}})},
          {Patch(kHost, {{"certificate", "null"}, {"owner", "null"}, {"access_list", "null"}}), kHostOut},
          {Patch(kHost, {{"access_list", Patch(models::kAccessList, {{"x", "1"}})}}),
           Patch(kHostOut, {{"access_list", Patch(models::kAccessListOut, {{"x", "1"}})}})},
          // {} is taken as an empty expansion, which cannot be written again.
          {Patch(kHost, {{"certificate", "{}"}}), EmptyWrapper("GetProxyHosts200ResponseInnerCertificate")},
          {Patch(kHost, {{"access_list", "{}"}}), EmptyWrapper("GetProxyHosts200ResponseInnerAccessList")},
          {Patch(kHost, {{"certificate", "{ }"}}), OneOfFailed("GetProxyHosts200ResponseInnerCertificate")},
          {Patch(kHost, {{"certificate", Patch(models::kCertificate, {{"provider", R"("acme")"}})}}),
           OneOfFailed("GetProxyHosts200ResponseInnerCertificate")},
          {Patch(kHost, {{"certificate", Patch(models::kCertificate, {}, {"nice_name"})}}),
           OneOfFailed("GetProxyHosts200ResponseInnerCertificate")},
          {Patch(kHost, {{"access_list", Patch(models::kAccessList, {{"items", R"([{"id":1}])"}})}}),
           OneOfFailed("GetProxyHosts200ResponseInnerAccessList")},
          {Patch(kHost, {{"owner", Patch(models::kOwner, {}, {"avatar"})}}), Missing("avatar")},
          {Patch(kHost, {{"owner", Patch(models::kOwner, {{"permissions", R"({"visibility":"all"})"}})}}),
           Missing("access_lists")},
          // Nulls: zero values, absent lists and maps.
          {Patch(kHost, {{"meta", "null"},
                         {"domain_names", "null"},
                         {"locations", "null"},
                         {"advanced_config", "null"},
                         {"forward_port", "null"},
                         {"ssl_forced", "null"}}),
           Patch(kHostOut, {{"meta", "null"},
                            {"domain_names", "null"},
                            {"locations", "null"},
                            {"advanced_config", R"("")"},
                            {"forward_port", "0"},
                            {"ssl_forced", "false"}})},
          {Patch(kHost, {{"domain_names", "[]"}, {"locations", "[]"}, {"meta", "{}"}}),
           Patch(kHostOut, {{"domain_names", "[]"}, {"locations", "[]"}, {"meta", "{}"}})},
          // certificate_id, held by value: every shape of its wrapper.
          {Patch(kHost, {{"certificate_id", R"("3")"}}), Patch(kHostOut, {{"certificate_id", R"("3")"}})},
          {Patch(kHost, {{"certificate_id", "null"}}), EmptyWrapper("GetProxyHosts200ResponseInnerCertificateId")},
          {Patch(kHost, {{"certificate_id", "1.5"}}), AnyOfFailed("GetProxyHosts200ResponseInnerCertificateId")},
          {Patch(kHost, {{"certificate_id", "true"}}), AnyOfFailed("GetProxyHosts200ResponseInnerCertificateId")},
          {Patch(kHost, {{"certificate_id", "{}"}}), AnyOfFailed("GetProxyHosts200ResponseInnerCertificateId")},
          // Missing members: the first in field order is named.
          {Patch(kHost, {}, {"hsts_subdomains"}), Missing("hsts_subdomains")},
          {Patch(kHost, {}, {"enabled", "id"}), Missing("id")},
          {Patch(kHost, {}, {"certificate_id"}), Missing("certificate_id")},
          {"null", Missing("id")},
          {"{}", Missing("id")},
          // Wrong types.
          {Patch(kHost, {{"id", R"("7")"}}), type + "string into field GetProxyHosts200ResponseInner.id of type int64"},
          {Patch(kHost, {{"forward_port", "80.5"}}),
           type + "number 80.5 into field GetProxyHosts200ResponseInner.forward_port of type int64"},
          {Patch(kHost, {{"meta", "[]"}}),
           type + "array into field GetProxyHosts200ResponseInner.meta of type map[string]any"},
          {Patch(kHost, {{"domain_names", R"("a")"}}),
           type + "string into field GetProxyHosts200ResponseInner.domain_names of type []string"},
          {Patch(kHost, {{"ssl_forced", "1"}}),
           type + "number 1 into field GetProxyHosts200ResponseInner.ssl_forced of type bool"},
          {"[]", type + "array into value of type GetProxyHosts200ResponseInner"},
          {R"({"id":7,)", "unexpected end of JSON input"},
          // Locations run their own required-member decoding.
          {WithLocation(kLocation),
           Patch(kHostOut,
                 {{"locations", R"([{"forward_host":"b","forward_port":443,"forward_scheme":"https","path":"/"}])"}})},
          {WithLocation(Patch(kLocation, {}, {"forward_port"})), Missing("forward_port")},
          {WithLocation("null"), Missing("path")},
          {WithLocation(Patch(kLocation, {{"forward_port", R"("x")"}})),
           type + "string into field GetProxyHosts200ResponseInner.locations.forward_port of type int64"},
      });
}

TEST(ProxyHostModels, ListFailsAsAWhole) {
  models::Run<std::vector<GetProxyHosts200ResponseInner>>(
      "[]", {
                {"[" + kHost + "," + kHost + "]", "[" + kHostOut + "," + kHostOut + "]"},
                {"[" + kHost + ",null]", Missing("id")},
                {"[]", "[]"},
                {"{}", "json: cannot unmarshal object into value of type []GetProxyHosts200ResponseInner"},
            });
}

TEST(ProxyHostModels, ReplyAccessorsForAbsentExpansionsAndNullMembers) {
  GetProxyHosts200ResponseInner host;
  ASSERT_FALSE(host.UnmarshalJSON(Patch(kHost, {{"meta", "null"}, {"certificate", "{}"}})));
  const auto [meta, ok] = host.GetMetaOk();
  EXPECT_TRUE(ok) << "a required map answers true also when absent";
  EXPECT_FALSE(meta.has_value());
  ASSERT_TRUE(host.HasCertificate());
  const auto certificate = host.GetCertificate();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(certificate.GetActualInstance()));
  EXPECT_FALSE(host.HasOwner());
  EXPECT_EQ(host.GetOwner().GetId(), 0);
  EXPECT_FALSE(host.GetAccessListOk().second);
  EXPECT_EQ(host.GetLocations()->at(0).GetForwardPath(), "/v1");
  EXPECT_EQ(host.GetLocations()->at(0).GetAdvancedConfig(), "") << "unset reads as empty";
  EXPECT_EQ(host.GetCertificateId().Int64, 3);
}

TEST(ProxyHostModels, BodiesAreWrittenWithSetMembersOnly) {
  auto create = NewCreateProxyHostRequest(std::vector<std::string>{"app.example.com"}, "http", "10.0.0.5", 8080);
  auto absentNames = NewCreateProxyHostRequest(std::nullopt, "http", "h", 1);
  auto emptyNames = NewCreateProxyHostRequest(std::vector<std::string>{}, "http", "h", 1);

  auto full = NewCreateProxyHostRequest(std::vector<std::string>{"a"}, "https", "h", 443);
  GetProxyHosts200ResponseInnerCertificateId certificate;
  certificate.Int64 = 3;
  full->SetCertificateId(certificate);
  full->SetSslForced(false);
  full->SetHstsEnabled(true);
  full->SetHstsSubdomains(false);
  full->SetHttp2Support(true);
  full->SetBlockExploits(true);
  full->SetCachingEnabled(false);
  full->SetAllowWebsocketUpgrade(true);
  full->SetAccessListId(0);
  full->SetAdvancedConfig("location /x { return 404; }");
  full->SetEnabled(true);
  full->SetMeta(Object{{"k", "v"}});
  auto location = NewGetProxyHosts200ResponseInnerLocationsInner("/api", "http", "10.0.0.6", 9000);
  location->SetId(1);
  location->SetForwardPath("/v1");
  location->SetAdvancedConfig("");
  full->SetLocations(std::vector{*location, *NewGetProxyHosts200ResponseInnerLocationsInner("/", "http", "b", 80)});

  auto update = NewUpdateProxyHostRequest();
  auto zeros = NewUpdateProxyHostRequest();
  zeros->SetDomainNames(std::vector<std::string>{});
  zeros->SetMeta(Object{});
  zeros->SetSslForced(false);
  auto extraUnset = NewUpdateProxyHostRequest();
  extraUnset->AdditionalProperties = {{"enabled", "yes"}};
  auto extraSet = NewUpdateProxyHostRequest();
  extraSet->SetEnabled(true);
  extraSet->AdditionalProperties = {{"enabled", 0}};
  auto emptyCertificate = NewUpdateProxyHostRequest();
  emptyCertificate->SetCertificateId(GetProxyHosts200ResponseInnerCertificateId{});

  const std::pair<std::string, std::string> cases[] = {
      {models::Written(*create),
       R"({"domain_names":["app.example.com"],"forward_host":"10.0.0.5","forward_port":8080,"forward_scheme":"http"})"},
      {models::Written(*absentNames),
       R"({"domain_names":null,"forward_host":"h","forward_port":1,"forward_scheme":"http"})"},
      {models::Written(*emptyNames),
       R"({"domain_names":[],"forward_host":"h","forward_port":1,"forward_scheme":"http"})"},
      {models::Written(*full),
       R"({"access_list_id":0,"advanced_config":"location /x { return 404; }","allow_websocket_upgrade":true,)"
       R"("block_exploits":true,"caching_enabled":false,"certificate_id":3,"domain_names":["a"],"enabled":true,)"
       R"("forward_host":"h","forward_port":443,"forward_scheme":"https","hsts_enabled":true,"hsts_subdomains":false,)"
       R"("http2_support":true,"locations":[{"advanced_config":"","forward_host":"10.0.0.6","forward_path":"/v1",)"
       R"("forward_port":9000,"forward_scheme":"http","id":1,"path":"/api"},)"
       R"({"forward_host":"b","forward_port":80,"forward_scheme":"http","path":"/"}],"meta":{"k":"v"},"ssl_forced":false})"},
      {models::Written(*update), "{}"},
      {models::Written(*zeros), R"({"domain_names":[],"meta":{},"ssl_forced":false})"},
      {models::Written(*extraUnset), R"({"enabled":"yes"})"},
      {models::Written(*extraSet), R"({"enabled":0})"},
      {models::Written(*emptyCertificate), EmptyWrapper("GetProxyHosts200ResponseInnerCertificateId")},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(ProxyHostModels, BodiesDecodeByTheirForms) {
  const std::string body = R"({"domain_names":["a"],"forward_scheme":"http","forward_host":"h","forward_port":80})";
  const std::string bodyOut = R"({"domain_names":["a"],"forward_host":"h","forward_port":80,"forward_scheme":"http"})";
  models::Run<CreateProxyHostRequest>(body,
                                      {
                                          {Patch(body, {{"certificate_id", "null"}, {"x", "[]"}}),
                                           Patch(bodyOut, {{"x", "[]"}})},
                                          {Patch(body, {}, {"forward_port", "domain_names"}), Missing("domain_names")},
                                          {"null", Missing("domain_names")},
                                      });
  models::Run<UpdateProxyHostRequest>(body,
                                      {
                                          {"null", "{}"},
                                          {"{}", "{}"},
                                          {R"({"forward_port":1,"certificate_id":"x","z":null})",
                                           R"({"certificate_id":"x","forward_port":1,"z":null})"},
                                          {R"({"locations":[{}]})", Missing("path")},
                                          {"5",
                                           "json: cannot unmarshal number 5 into value of type UpdateProxyHostRequest"},
                                      });
}

}  // namespace
