// One configuration with objects of every kind, some referring to others,
// applied and destroyed with many operations at once, over http and over
// https: every object reaches the server as configured and toggled on, the
// state agrees with it, and the Let's Encrypt requests still run one at a
// time.
#include <ostream>

#include "tests/provider/server_fixture.h"
#include "tests/testserver/key_pairs.h"

namespace acceptance {
namespace {

// The counts here are repeated as numbers in the test below, so the two must change together.
// `count.index % 3` and `% 2` spread eight hosts over three access lists or Let's Encrypt
// certificates and two custom ones: host 7 refers to list 1 and custom certificate 1. No host sets
// `enabled`. `depends_on` holds the data source back until all the proxy hosts exist; without it
// the read could run early and count fewer than 8.
const std::string kObjects = R"(
resource "quorvane_access_list" "l" {
  count          = 3
  name           = "list-${count.index}"
  authorizations = [{ username = "u${count.index}", password = "p${count.index}" }]
}

resource "quorvane_certificate_custom" "c" {
  count           = 2
  name            = "c${count.index}"
  certificate     = file("c${count.index}.pem")
  certificate_key = file("k${count.index}.pem")
}

resource "quorvane_certificate_letsencrypt" "e" {
  count             = 3
  domain_names      = ["e${count.index}.example"]
  letsencrypt_email = "ops@example.com"
  letsencrypt_agree = true
}

resource "quorvane_proxy_host" "p" {
  count          = 8
  domain_names   = ["p${count.index}.example"]
  forward_scheme = "http"
  forward_host   = "backend"
  forward_port   = 8000 + count.index
  access_list_id = quorvane_access_list.l[count.index % 3].id
  certificate_id = quorvane_certificate_custom.c[count.index % 2].id
}

resource "quorvane_redirection_host" "r" {
  count               = 8
  domain_names        = ["r${count.index}.example"]
  forward_domain_name = "to${count.index}.example"
  certificate_id      = quorvane_certificate_letsencrypt.e[count.index % 3].id
}

resource "quorvane_dead_host" "d" {
  count        = 8
  domain_names = ["d${count.index}.example"]
}

resource "quorvane_stream" "s" {
  count           = 8
  incoming_port   = 9000 + count.index
  forwarding_host = "backend"
  forwarding_port = 80
}

resource "quorvane_settings" "site" {
  default_site = {
    page = "404"
  }
}

data "quorvane_proxy_hosts" "all" {
  depends_on = [quorvane_proxy_host.p]
}

output "proxied" {
  value = length(data.quorvane_proxy_hosts.all.proxy_hosts)
}
)";

// How the provider reaches the test server, and how many operations
// terraform runs at once.
struct Transport {
  // Ends the name of the test instance, so it must be unique and hold only characters that
  // GoogleTest accepts there.
  std::string name;
  bool https;
  int parallelism;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Transport`.
void PrintTo(const Transport& t, std::ostream* os) { *os << t.name << " at -parallelism=" << t.parallelism; }

class Parallel : public ServerAcceptance, public ::testing::WithParamInterface<Transport> {
 protected:
  // The server's URL over the parameter's transport: itself, or an https
  // front.
  std::string URL() { return GetParam().https ? HttpsURL() : server.URL(); }

  json Objects(const std::string& area) { return Call("GET", "/api/nginx/" + area); }

  // The server's object of each instance `address[i]`, by the state's id.
  std::vector<json> Instances(const std::string& address, const std::string& area, size_t count) {
    // An instance missing from the state is reported and skipped, which makes the result shorter
    // than `count` and shifts the later elements. Callers check the size before they index.
    std::vector<json> out;
    for (size_t i = 0; i < count; ++i) {
      const json state = StateOf(address + "[" + std::to_string(i) + "]");
      EXPECT_FALSE(state.is_null()) << address << "[" << i << "]";
      if (state.is_null()) continue;
      out.push_back(Call("GET", "/api/nginx/" + area + "/" + state["id"].dump()));
      EXPECT_EQ(out.back()["id"], state["id"]);
    }
    return out;
  }
};

TEST_P(Parallel, EveryKindAtOnce) {
  // `file()` in the configuration reads these four files, so they must be in the workspace before
  // terraform runs.
  for (const std::string i : {"0", "1"}) {
    const auto pair = testsupport::SelfSigned("c" + i + ".example");
    ws.WriteFile("c" + i + ".pem", pair.certificate);
    ws.WriteFile("k" + i + ".pem", pair.key);
  }
  // Set before the apply, so that the delay is in force when the certificates are requested.
  ASSERT_TRUE(api.Post("/__test/certificates", R"({"delay_ms": 100})", "application/json"));
  Config(kObjects, URL());
  // Terraform's own default is 10 operations at once; both transports ask for more.
  const std::string parallelism = "-parallelism=" + std::to_string(GetParam().parallelism);
  Tf({"apply", "-auto-approve", parallelism});

  // Custom and Let's Encrypt certificates share one collection, hence 2 + 3 = 5. The same table
  // serves the check after the destroy.
  const std::vector<std::pair<std::string, size_t>> areas{{"proxy-hosts", 8},  {"redirection-hosts", 8},
                                                          {"dead-hosts", 8},   {"streams", 8},
                                                          {"access-lists", 3}, {"certificates", 5}};
  for (const auto& [area, count] : areas) EXPECT_EQ(Objects(area).size(), count) << area;

  const auto lists = Instances("quorvane_access_list.l", "access-lists", 3);
  const auto customs = Instances("quorvane_certificate_custom.c", "certificates", 2);
  const auto lets = Instances("quorvane_certificate_letsencrypt.e", "certificates", 3);
  const auto proxies = Instances("quorvane_proxy_host.p", "proxy-hosts", 8);
  const auto redirections = Instances("quorvane_redirection_host.r", "redirection-hosts", 8);
  // 3 + 2 + 3 + 8 + 8 = 24. No vector can exceed its count, so one missing instance anywhere
  // lowers the sum and stops the test before the loop below indexes past an end.
  ASSERT_EQ(lists.size() + customs.size() + lets.size() + proxies.size() + redirections.size(), 24U);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(proxies[i]["forward_port"], 8000 + i);
    EXPECT_EQ(proxies[i]["access_list_id"], lists[i % 3]["id"]) << i;
    EXPECT_EQ(proxies[i]["certificate_id"], customs[i % 2]["id"]) << i;
    EXPECT_EQ(redirections[i]["certificate_id"], lets[i % 3]["id"]) << i;
    EXPECT_EQ(redirections[i]["forward_domain_name"], "to" + std::to_string(i) + ".example");
  }
  // Access lists and certificates are left out: the check is for the four kinds of host and
  // stream.
  for (const char* area : {"proxy-hosts", "redirection-hosts", "dead-hosts", "streams"}) {
    for (const json& host : Objects(area)) EXPECT_TRUE(host["enabled"]) << area << " " << host["id"];
  }
  EXPECT_EQ(Call("GET", "/api/settings/default-site")["value"], "404");
  EXPECT_EQ(json::parse(Tf({"output", "-json", "proxied"}).out), 8);

  json creations = json::parse(api.Get("/__test/certificates/creations")->body);
  json lets_creations = json::array();
  // The server's list can hold creations by other providers, which are not bound to run one at a
  // time.
  for (const json& c : creations) {
    if (c["provider"] == "letsencrypt") lets_creations.push_back(c);
  }
  // With fewer than two entries the loop below would compare nothing and pass.
  ASSERT_EQ(lets_creations.size(), 3U);
  // Once sorted by start, comparing neighbours is enough: if each starts no earlier than the one
  // before it finished, no two overlap. Spans 0-100, 100-200 and 200-300 pass, as touching ends
  // are allowed; a second start at 50 fails.
  std::sort(lets_creations.begin(), lets_creations.end(),
            [](const json& a, const json& b) { return a["started"] < b["started"]; });
  for (size_t i = 1; i < lets_creations.size(); ++i) {
    EXPECT_GE(lets_creations[i]["started"], lets_creations[i - 1]["finished"]) << "overlapped: " << lets_creations;
  }
  // With `-detailed-exitcode` a plan that finds changes exits with 2, and `Tf` expects 0, so any
  // drift between state and server fails here.
  Tf({"plan", "-detailed-exitcode", parallelism});

  // Terraform destroys in reverse order of the references: the hosts go before the lists and
  // certificates they use.
  Tf({"destroy", "-auto-approve", parallelism});
  for (const auto& [area, count] : areas) EXPECT_TRUE(Objects(area).empty()) << area;
}

// scripts/test.sh's ThreadSanitizer step runs the https case by its name.
INSTANTIATE_TEST_SUITE_P(Over, Parallel, ::testing::Values(Transport{"Http", false, 20}, Transport{"Https", true, 50}),
                         [](const ::testing::TestParamInfo<Transport>& info) { return info.param.name; });

}  // namespace
}  // namespace acceptance
