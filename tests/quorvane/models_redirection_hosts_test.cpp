// Redirection-host records: the reply decoded and written again, and the two
// bodies.
#include <gtest/gtest.h>

#include "quorvane/model_create_redirection_host_request.h"
#include "quorvane/model_get_redirection_hosts_200_response_inner.h"
#include "quorvane/model_update_redirection_host_request.h"
#include "tests/quorvane/models_cases.h"

namespace {

using namespace quorvane;
using namespace models;

// Decodes redirection-host JSON into the reply record, writes it back and compares the text; a
// table row pairs an input with either the expected output or the expected error. The rows alter
// kHost through Patch, and kHostOut is the same record with its keys in alphabetical order, so a
// change to one needs the matching change in the other. The create and update bodies take two
// routes: built through setters and written, then decoded from text. Those two tests hold their
// own data and share nothing with the reply table.
const std::string kHost =
    R"({"id":11,"created_on":"2024-06-01 10:00:00","modified_on":"2024-06-01 10:00:00","owner_user_id":1,)"
    R"("domain_names":["old.example.com"],"forward_http_code":301,"forward_scheme":"https",)"
    R"("forward_domain_name":"new.example.com","preserve_path":true,"certificate_id":0,"ssl_forced":false,)"
    R"("hsts_enabled":false,"hsts_subdomains":false,"http2_support":false,"block_exploits":true,)"
    R"("advanced_config":"","enabled":true,"meta":{"nginx_online":true}})";
// Empty, zero and false values stay in the written reply: advanced_config is "", certificate_id is
// 0 and ssl_forced is false, and all three appear here. Leaving such values out on writing would
// break the plain round trip.
const std::string kHostOut =
    R"({"advanced_config":"","block_exploits":true,"certificate_id":0,"created_on":"2024-06-01 10:00:00",)"
    R"("domain_names":["old.example.com"],"enabled":true,"forward_domain_name":"new.example.com",)"
    R"("forward_http_code":301,"forward_scheme":"https","hsts_enabled":false,"hsts_subdomains":false,)"
    R"("http2_support":false,"id":11,"meta":{"nginx_online":true},"modified_on":"2024-06-01 10:00:00",)"
    R"("owner_user_id":1,"preserve_path":true,"ssl_forced":false})";

TEST(RedirectionHostModels, ReplyDecodesAndIsWrittenAgain) {
  // The rows fix the order of checks. With id and meta both absent the error names id, and with a
  // mistyped id and no meta it names meta, so missing members are found before values are typed.
  // The certificate_id rows show a number staying a number and the string "7" staying a string,
  // while null is accepted on decoding but leaves a wrapper that cannot be written. 301.0 is
  // refused for an int64 although its value is whole.
  models::Run<GetRedirectionHosts200ResponseInner>(
      kHost,
      {
          {kHost, kHostOut},
          // No expansion members: owner and certificate objects are extras.
          {Patch(kHost, {{"owner", models::kOwner}, {"certificate", models::kCertificate}}),
           Patch(kHostOut, {{"certificate", models::kCertificateOut}, {"owner", models::kOwnerOut}})},
          {Patch(kHost, {{"certificate_id", "7"}}), Patch(kHostOut, {{"certificate_id", "7"}})},
          {Patch(kHost, {{"certificate_id", R"("7")"}}), Patch(kHostOut, {{"certificate_id", R"("7")"}})},
          {Patch(kHost, {{"certificate_id", "null"}}), EmptyWrapper("GetProxyHosts200ResponseInnerCertificateId")},
          {Patch(kHost, {{"certificate_id", "{}"}}), AnyOfFailed("GetProxyHosts200ResponseInnerCertificateId")},
          // No pattern check on decoding.
          {Patch(kHost, {{"forward_domain_name", R"("*.")"}}), Patch(kHostOut, {{"forward_domain_name", R"("*.")"}})},
          {Patch(kHost, {}, {"id", "meta"}), Missing("id")},
          {Patch(kHost, {}, {"meta"}), Missing("meta")},
          {Patch(kHost, {{"id", R"("x")"}}, {"meta"}), Missing("meta")},
          {Patch(kHost, {{"forward_http_code", "301.0"}}),
           "json: cannot unmarshal number 301.0 into field GetRedirectionHosts200ResponseInner.forward_http_code of type "
           "int64"},
      });
}

TEST(RedirectionHostModels, BodiesAreWrittenWithoutPatternCheck) {
  auto create = NewCreateRedirectionHostRequest(std::vector<std::string>{"old.example.com"}, 302, "http", "");
  auto full = NewCreateRedirectionHostRequest(std::vector<std::string>{"a"}, 301, "https", "new.example.com");
  full->SetPreservePath(false);
  GetProxyHosts200ResponseInnerCertificateId certificate;
  certificate.Int64 = 5;
  full->SetCertificateId(certificate);
  full->SetSslForced(true);
  full->SetHstsEnabled(true);
  full->SetHstsSubdomains(false);
  full->SetHttp2Support(true);
  full->SetBlockExploits(false);
  full->SetAdvancedConfig("return 410;");
  full->SetMeta(Object{});
  auto update = NewUpdateRedirectionHostRequest();
  auto names = NewUpdateRedirectionHostRequest();
  names->SetDomainNames(std::vector<std::string>{});

  const std::pair<std::string, std::string> cases[] = {
      {models::Written(*create),
       R"({"domain_names":["old.example.com"],"forward_domain_name":"","forward_http_code":302,"forward_scheme":"http"})"},
      {models::Written(*full),
       R"({"advanced_config":"return 410;","block_exploits":false,"certificate_id":5,"domain_names":["a"],)"
       R"("forward_domain_name":"new.example.com","forward_http_code":301,"forward_scheme":"https","hsts_enabled":true,)"
       R"("hsts_subdomains":false,"http2_support":true,"meta":{},"preserve_path":false,"ssl_forced":true})"},
      {models::Written(*update), "{}"},
      {models::Written(*names), R"({"domain_names":[]})"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);

  // The pattern as given holds a literal backslash, which ordinary domain
  // names lack; only the one-of validator would read it, and it never sees
  // these records.
  EXPECT_FALSE(internal::model::Validate(*full));
  full->SetForwardDomainName("a\\b");
  EXPECT_TRUE(internal::model::Validate(*full));
}

TEST(RedirectionHostModels, BodiesDecodeByTheirForms) {
  const std::string body =
      R"({"domain_names":["a"],"forward_http_code":301,"forward_scheme":"http","forward_domain_name":"b"})";
  const std::string bodyOut =
      R"({"domain_names":["a"],"forward_domain_name":"b","forward_http_code":301,"forward_scheme":"http"})";
  // The create form insists on its members: without forward_scheme the decode fails and names it.
  models::Run<CreateRedirectionHostRequest>(body, {
                                                      {body, bodyOut},
                                                      {Patch(body, {}, {"forward_scheme"}), Missing("forward_scheme")},
                                                  });
  // The update form accepts an empty object. A null certificate_id counts as absent here and
  // vanishes from the output, whereas in the reply the same null ends in the empty-wrapper error.
  models::Run<UpdateRedirectionHostRequest>(body, {
                                                      {"{}", "{}"},
                                                      {Patch(body, {{"certificate_id", "null"}}), bodyOut},
                                                  });
}

}  // namespace
