// Terraform's process group terminated during an apply (as systemd, a CI
// job's cancel, `timeout` and `kill -- -PGID` do): the calls in flight
// finish and are answered, every object that the server created is in the
// state, and the next apply creates only the rest.
#include <algorithm>
#include <set>

#include "tests/provider/server_fixture.h"

namespace acceptance {
namespace {

using namespace std::chrono_literals;

constexpr int kHosts = 30;
constexpr int kParallelism = 10;
// The wait of every request during the apply: a create is a POST and the
// enable call, 3 s.
constexpr int kLatencyMs = 1500;
const std::string kCreate = "POST /api/nginx/dead-hosts";

class Termination : public ServerAcceptance, public ::testing::WithParamInterface<std::string> {
 protected:
  // The creates that the server has seen since the last call.
  size_t Creates() {
    const auto seen = Seen(kCreate);
    return static_cast<size_t>(std::count(seen.begin(), seen.end(), kCreate));
  }
  // The server's hosts' ids.
  std::set<json> ServerIds() {
    std::set<json> ids;
    for (const json& host : Call("GET", "/api/nginx/dead-hosts")) ids.insert(host["id"]);
    return ids;
  }
  // The ids of the hosts in the state.
  std::set<json> StateIds() const {
    std::set<json> ids;
    for (const json& r : StateResources()) ids.insert(r["values"]["id"]);
    return ids;
  }
};

TEST_P(Termination, OfTheProcessGroupLosesNoCreate) {
  const std::string url = GetParam() == "https" ? HttpsURL() : server.URL();
  Config("resource \"quorvane_dead_host\" \"d\" {\n  count        = " + std::to_string(kHosts) +
             "\n  domain_names = [\"d${count.index}.example\"]\n}\n",
         url);
  Tf({"plan", "-out=tfplan"});
  ASSERT_TRUE(api.Post("/__test/latency", json{{"ms", kLatencyMs}}.dump(), "application/json"));

  // Terminated once the first creates are in flight.
  testsupport::Process terraform({"terraform", "apply", "-parallelism=" + std::to_string(kParallelism), "-no-color",
                                  "tfplan"},
                                 ws.Env(), ws.Dir());
  size_t sent = 0;
  for (const auto until = std::chrono::steady_clock::now() + 60s; sent < kParallelism;) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the creates never came: " << sent;
    std::this_thread::sleep_for(20ms);
    sent += Creates();
  }
  terraform.SignalGroup(SIGTERM);
  const int status = terraform.Wait(60s);
  std::string out;
  while (const auto line = terraform.ReadLine(1s)) out += *line + "\n";
  out += terraform.DrainStderr();
  EXPECT_EQ(status, 1) << out;
  ASSERT_TRUE(api.Post("/__test/latency", json{{"ms", 0}}.dump(), "application/json"));

  // Each create that the server has seen is carried out, answered or not.
  sent += Creates();
  for (const auto until = std::chrono::steady_clock::now() + 10s;
       ServerIds().size() < sent && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(20ms);
  }
  const std::set<json> created = ServerIds();
  EXPECT_LT(created.size(), static_cast<size_t>(kHosts)) << "the apply was not cut short";
  EXPECT_EQ(StateIds(), created) << out;

  Tf({"apply", "-auto-approve", "-parallelism=" + std::to_string(kParallelism)});
  EXPECT_EQ(Creates() + sent, static_cast<size_t>(kHosts));
  const std::set<json> ids = ServerIds();
  EXPECT_EQ(ids.size(), static_cast<size_t>(kHosts));
  EXPECT_EQ(StateIds(), ids);
}

INSTANTIATE_TEST_SUITE_P(Scheme, Termination, ::testing::Values("http", "https"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace acceptance
