// The exact JSON body of every create and update that the resources send, as
// the test server received it, byte for byte: a member added to or left out
// of any body fails here.
#include "tests/provider/server_fixture.h"
#include "tests/testserver/key_pairs.h"

namespace acceptance {
namespace {

// Each row pairs a Terraform configuration with the request line and body that applying it must
// put on the wire. The single parameterized test applies the first configuration, asks the test
// server for the bodies it recorded, and compares those of the named request; rows with a second
// configuration then repeat this on the same object. The fixture remembers how far it has read the
// server's record, so the second comparison doesn't see the first apply. The configuration
// constants stop before their closing brace, and each row appends its own attributes and closes
// the block.
struct Sent {
  std::string name;
  std::string created;     // the configuration that creates the object
  std::string create;      // "METHOD /path" of that request
  std::string createBody;  // its body
  // The same for the change in place; none for a kind that is replaced.
  std::string updated{}, update{}, updateBody{};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Sent.
// Failure messages then show the row's name instead of a dump of the struct's bytes.
void PrintTo(const Sent& s, std::ostream* os) { *os << s.name; }

// GoogleTest builds a new fixture object for each row, so the read position starts at zero for
// every one of them.
class Bodies : public ServerAcceptance, public ::testing::WithParamInterface<Sent> {
 protected:
  // The bodies of the requests seen since the last call that `request`
  // names.
  std::vector<std::string> BodiesOf(const std::string& request) {
    std::vector<std::string> out;
    // The reply is handled as the whole record so far, in order, with one entry per request
    // holding its request line and its body as text.
    const json all = json::parse(api.Get("/__test/bodies")->body);
    // Starts where the previous call stopped: if that call saw five entries, this one begins at
    // index 5.
    for (size_t i = read_; i < all.size(); ++i) {
      // The method and path must match exactly. Repeated requests are all kept, so an object that
      // is sent twice yields two bodies and fails against the one-element vectors below.
      if (all[i]["request"] == request) out.push_back(all[i]["body"]);
    }
    // Skips every entry seen, not just the matching ones. The Settings row depends on this: its
    // create and its update are both "PUT /api/settings/default-site", and without the step the
    // second call would return both bodies.
    read_ = all.size();
    return out;
  }

 private:
  // Number of entries of the server's record already examined; valid as an index only while that
  // record grows at its end.
  size_t read_ = 0;
};

TEST_P(Bodies, OfEachCreateAndUpdate) {
  const Sent& s = GetParam();
  // Only the CertificateCustom row reads these files, but they are written for every row. They
  // must exist before Apply, because the configuration loads them with file().
  const auto pair = testsupport::SelfSigned("web.example");
  ws.WriteFile("c.pem", pair.certificate);
  ws.WriteFile("k.pem", pair.key);
  Config(s.created);
  Apply();
  // Comparing with a vector of one element checks the count as well as the text: no request and a
  // second request both fail.
  EXPECT_EQ(BodiesOf(s.create), std::vector<std::string>{s.createBody});
  PlansClean();
  // The three certificate rows leave `updated` empty and end here.
  if (s.updated.empty()) return;
  // The resource keeps its address "o", so this apply changes the object just made. The update
  // paths that end in /1 rely on it being the first of its kind on the server.
  Config(s.updated);
  Apply();
  EXPECT_EQ(BodiesOf(s.update), std::vector<std::string>{s.updateBody});
  PlansClean();
}

// The domain names are out of order on purpose: both expected bodies list a.example before
// b.example, so the row also fixes the sorting. Attributes left out here, such as caching_enabled,
// still appear in the body with false, 0 or an empty string.
const std::string kProxy = R"(resource "quorvane_proxy_host" "o" {
  domain_names   = ["b.example", "a.example"]
  forward_scheme = "http"
  forward_host   = "backend"
  forward_port   = 8080
  locations = [
    { path = "/api", forward_scheme = "https", forward_host = "api", forward_port = 8443 },
  ]
)";

// Leaves out the code, the scheme and preserve_path, which the create body must then carry as 300,
// "auto" and true.
const std::string kRedirection = R"(resource "quorvane_redirection_host" "o" {
  domain_names        = ["old.example"]
  forward_domain_name = "new.example"
)";

// The smallest block: a domain name alone must still produce every other member of the body.
const std::string kDead = R"(resource "quorvane_dead_host" "o" {
  domain_names = ["gone.example"]
)";

// Neither forwarding flag is set, and the create body shows what fills them in: TCP true and UDP
// false. The update row turns on UDP and expects TCP to stay true.
const std::string kStream = R"(resource "quorvane_stream" "o" {
  incoming_port   = 9000
  forwarding_host = "backend"
  forwarding_port = 80
)";

// The body uses other names than the configuration: authorizations become "items" and access
// becomes "clients".
const std::string kList = R"(resource "quorvane_access_list" "o" {
  name           = "staff"
  authorizations = [{ username = "ana", password = "pw" }]
  access         = [{ address = "10.0.0.0/8", directive = "allow" }]
)";

// Shared by two rows, with and without the DNS challenge. The email and the agreement move under
// "meta" in the body while domain_names stays at the top, and dns_challenge is sent as false when
// it isn't configured.
const std::string kLetsencrypt = R"(resource "quorvane_certificate_letsencrypt" "o" {
  domain_names      = ["le.example"]
  letsencrypt_email = "ops@example.com"
  letsencrypt_agree = true
)";

// Two blocks are open at the end, default_site and the resource, so a row has to append both
// closing braces.
const std::string kSettings = R"(resource "quorvane_settings" "o" {
  default_site = {
)";

INSTANTIATE_TEST_SUITE_P(
    EveryWrite, Bodies,
    ::testing::Values(
        Sent{.name = "ProxyHost",
             .created = kProxy + "}\n",
             .create = "POST /api/nginx/proxy-hosts",
             .createBody =
                 R"({"access_list_id":0,"advanced_config":"","allow_websocket_upgrade":false,"block_exploits":false,)"
                 R"("caching_enabled":false,"certificate_id":0,"domain_names":["a.example","b.example"],)"
                 R"("forward_host":"backend","forward_port":8080,"forward_scheme":"http","hsts_enabled":false,)"
                 R"("hsts_subdomains":false,"http2_support":false,"locations":[{"advanced_config":"",)"
                 R"("forward_host":"api","forward_port":8443,"forward_scheme":"https","path":"/api"}],)"
                 R"("meta":{},"ssl_forced":false})"
                 "\n",
             .updated = kProxy + "  ssl_forced     = true\n  access_list_id = 0\n}\n",
             .update = "PUT /api/nginx/proxy-hosts/1",
             .updateBody =
                 R"({"access_list_id":0,"advanced_config":"","allow_websocket_upgrade":false,"block_exploits":false,)"
                 R"("caching_enabled":false,"certificate_id":0,"domain_names":["a.example","b.example"],)"
                 R"("forward_host":"backend","forward_port":8080,"forward_scheme":"http","hsts_enabled":false,)"
                 R"("hsts_subdomains":false,"http2_support":false,"locations":[{"advanced_config":"",)"
                 R"("forward_host":"api","forward_port":8443,"forward_scheme":"https","path":"/api"}],)"
                 R"("ssl_forced":true})"
                 "\n"},
        Sent{.name = "RedirectionHost",
             .created = kRedirection + "}\n",
             .create = "POST /api/nginx/redirection-hosts",
             .createBody =
                 R"({"advanced_config":"","block_exploits":false,"certificate_id":0,"domain_names":["old.example"],)"
                 R"("forward_domain_name":"new.example","forward_http_code":300,"forward_scheme":"auto",)"
                 R"("hsts_enabled":false,"hsts_subdomains":false,"http2_support":false,"meta":{},)"
                 R"("preserve_path":true,"ssl_forced":false})"
                 "\n",
             .updated = kRedirection + "  forward_http_code   = 308\n  certificate_id      = 0\n}\n",
             .update = "PUT /api/nginx/redirection-hosts/1",
             .updateBody =
                 R"({"advanced_config":"","block_exploits":false,"certificate_id":0,"domain_names":["old.example"],)"
                 R"("forward_domain_name":"new.example","forward_http_code":308,"forward_scheme":"auto",)"
                 R"("hsts_enabled":false,"hsts_subdomains":false,"http2_support":false,)"
                 R"("preserve_path":true,"ssl_forced":false})"
                 "\n"},
        Sent{.name = "DeadHost",
             .created = kDead + "}\n",
             .create = "POST /api/nginx/dead-hosts",
             .createBody =
                 R"({"advanced_config":"","certificate_id":0,"domain_names":["gone.example"],"hsts_enabled":false,)"
                 R"("hsts_subdomains":false,"http2_support":false,"meta":{},"ssl_forced":false})"
                 "\n",
             .updated = kDead + "  advanced_config = \"return 404;\"\n}\n",
             .update = "PUT /api/nginx/dead-hosts/1",
             .updateBody = R"({"advanced_config":"return 404;","certificate_id":0,"domain_names":["gone.example"],)"
                           R"("hsts_enabled":false,"hsts_subdomains":false,"http2_support":false,"meta":{},)"
                           R"("ssl_forced":false})"
                           "\n"},
        Sent{.name = "Stream",
             .created = kStream + "}\n",
             .create = "POST /api/nginx/streams",
             .createBody =
                 R"({"certificate_id":0,"forwarding_host":"backend","forwarding_port":80,"incoming_port":9000,)"
                 R"("meta":{},"tcp_forwarding":true,"udp_forwarding":false})"
                 "\n",
             .updated = kStream + "  udp_forwarding  = true\n}\n",
             .update = "PUT /api/nginx/streams/1",
             .updateBody =
                 R"({"certificate_id":0,"forwarding_host":"backend","forwarding_port":80,"incoming_port":9000,)"
                 R"("tcp_forwarding":true,"udp_forwarding":true})"
                 "\n"},
        Sent{.name = "AccessList",
             .created = kList + "}\n",
             .create = "POST /api/nginx/access-lists",
             .createBody = R"({"clients":[{"address":"10.0.0.0/8","directive":"allow"}],)"
                           R"("items":[{"password":"pw","username":"ana"}],"name":"staff","pass_auth":false,)"
                           R"("satisfy_any":false})"
                           "\n",
             .updated = kList + "  satisfy_any    = true\n}\n",
             .update = "PUT /api/nginx/access-lists/1",
             .updateBody = R"({"clients":[{"address":"10.0.0.0/8","directive":"allow"}],)"
                           R"("items":[{"password":"pw","username":"ana"}],"name":"staff","pass_auth":false,)"
                           R"("satisfy_any":true})"
                           "\n"},
        Sent{.name = "CertificateCustom",
             .created = "resource \"quorvane_certificate_custom\" \"o\" {\n  name            = \"web\"\n"
                        "  certificate     = file(\"c.pem\")\n  certificate_key = file(\"k.pem\")\n}\n",
             .create = "POST /api/nginx/certificates",
             .createBody = R"({"nice_name":"web","provider":"other"})"
                           "\n"},
        Sent{.name = "CertificateLetsencrypt",
             .created = kLetsencrypt + "}\n",
             .create = "POST /api/nginx/certificates",
             .createBody = R"({"domain_names":["le.example"],"meta":{"dns_challenge":false,"letsencrypt_agree":true,)"
                           R"("letsencrypt_email":"ops@example.com"},"provider":"letsencrypt"})"
                           "\n"},
        // No propagation_seconds: the server's own default wait.
        Sent{.name = "CertificateLetsencryptDns",
             .created = kLetsencrypt +
                        "  dns_challenge            = true\n  dns_provider             = \"cloudflare\"\n"
                        "  dns_provider_credentials = \"token\"\n}\n",
             .create = "POST /api/nginx/certificates",
             .createBody = R"({"domain_names":["le.example"],"meta":{"dns_challenge":true,"dns_provider":"cloudflare",)"
                           R"("dns_provider_credentials":"token","letsencrypt_agree":true,)"
                           R"("letsencrypt_email":"ops@example.com"},"provider":"letsencrypt"})"
                           "\n"},
        Sent{.name = "Settings",
             .created = kSettings + "    page = \"html\"\n    html = \"<b>\"\n  }\n}\n",
             .create = "PUT /api/settings/default-site",
             .createBody = R"({"meta":{"html":"\u003cb\u003e","redirect":""},"value":"html"})"
                           "\n",
             .updated = kSettings + "    page     = \"redirect\"\n    redirect = \"https://example.com/\"\n  }\n}\n",
             .update = "PUT /api/settings/default-site",
             .updateBody = R"({"meta":{"html":"\u003cb\u003e","redirect":"https://example.com/"},"value":"redirect"})"
                           "\n"}),
    [](const ::testing::TestParamInfo<Sent>& info) { return info.param.name; });

}  // namespace
}  // namespace acceptance
