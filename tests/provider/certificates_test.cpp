// Both certificate resources and the certificate data sources under the real
// terraform against the test server: custom certificates from key pairs made
// here, Let's Encrypt certificates requested one at a time, import of each
// kind, what the server's replies leave out, and secrets that never show.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/provider/kit.h"
#include "tests/testserver/key_pairs.h"

namespace acceptance {
namespace {

using testsupport::KeyPair;
using testsupport::SelfSigned;

// Runs Terraform commands against the test server and checks their output, the state, the requests
// that the server saw and what is left in the temporary directory. In CertificateAcceptance,
// UsePair writes the files that kCustom reads, Hooks changes how the server shows or delays
// certificates, TracedRun collects output and log for the search for secrets, and the Make methods
// create certificates past Terraform, for import and the data sources. Seen hands out the requests
// since its last call, so some tests call it just to drop earlier ones. Steps within a test build
// on the state and server ids left by earlier steps.
const std::string kCertificates = "/api/nginx/certificates";

// The texts are read through file(), so a test changes this resource by rewriting c.pem and k.pem,
// without a new Config.
const std::string kCustom = R"(resource "quorvane_certificate_custom" "c" {
  name            = "web"
  certificate     = file("${path.module}/c.pem")
  certificate_key = file("${path.module}/k.pem")
}
)";

// A Let's Encrypt certificate `name` with more attribute lines.
std::string Letsencrypt(const std::string& name, const std::string& domain, const std::string& lines = "") {
  // The extra lines land before the closing brace and must bring their own line ends; with the
  // empty default the block holds just the three settings.
  return "resource \"quorvane_certificate_letsencrypt\" \"" + name + "\" {\n  domain_names      = [\"" + domain +
         "\"]\n  letsencrypt_email = \"ops@example.com\"\n  letsencrypt_agree = true\n" + lines + "}\n";
}

class CertificateAcceptance : public ServerAcceptance {
 protected:
  // The plug-in inherits this environment through Terraform and puts its temporary files here, in
  // a directory that holds nothing else, so that anything found in it later is a leftover.
  CertificateAcceptance() { ws.Env().Set("TMPDIR", tmp.Path().string()); }

  // The key pair that kCustom reads.
  void UsePair(const KeyPair& pair) const { UsePair(pair.certificate, pair.key); }
  // Takes the two texts apart so that a test can combine a certificate with the key of another
  // pair.
  void UsePair(const std::string& certificate, const std::string& key) const {
    ws.WriteFile("c.pem", certificate);
    ws.WriteFile("k.pem", key);
  }

  void Hooks(const json& settings) {
    ASSERT_TRUE(api.Post("/__test/certificates", settings.dump(), "application/json"));
  }

  // The temporary files of the plug-in go, whatever happened.
  void ExpectNoTemporaryFiles() const {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.Path())) left.push_back(entry.path().string());
    // The message is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
  }

  // A run with trace logging into a file; its output and the log's lines.
  std::string TracedRun(std::vector<std::string> args) {
    // A copy, so that tracing ends with this run and later runs in the same workspace keep the
    // plain environment.
    testsupport::Environment env = ws.Env();
    const auto log = ws.Dir() / "trace.log";
    // Terraform appends to an existing log file; without the removal the second traced run would
    // return the lines of the first again.
    std::filesystem::remove(log);
    env.Set("TF_LOG", "trace").Set("TF_LOG_PATH", log.string());
    const auto r = ws.Run(std::move(args), env);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Proves that the provider's log was captured. Callers look for the absence of secrets, which
    // an empty log would pass without showing anything.
    EXPECT_NE(logged.find("Initializing the Quorvane API client"), std::string::npos) << "no provider log lines";
    return r.out + r.err + logged;
  }

  json Certificates() { return Call("GET", kCertificates); }
  // dump() writes a number without quotes: id 1 gives /api/nginx/certificates/1. A string id would
  // bring its quotes into the path.
  std::string PathOf(const json& id) const { return kCertificates + "/" + id.dump(); }

  // A custom certificate made through the API: created, then given the pair.
  json MakeCustom(const std::string& name, const KeyPair& pair) {
    // Three calls, as the server keeps creation and upload apart: the first reply has the id, and
    // the last GET returns the record including what the upload added.
    const json made = Call("POST", kCertificates, {{"provider", "other"}, {"nice_name", name}});
    const httplib::MultipartFormDataItems files{{"certificate", pair.certificate, "c.pem", ""},
                                                {"certificate_key", pair.key, "k.pem", ""}};
    EXPECT_EQ(api.Post(PathOf(made["id"]) + "/upload", Authorization(), files)->status, 200);
    return Call("GET", PathOf(made["id"]));
  }

  json MakeLetsencrypt(const json& meta) {
    // Members of `meta` override or extend these two, as update() replaces equal names: passing
    // dns_challenge false gives three members.
    json full{{"letsencrypt_email", "ops@example.com"}, {"letsencrypt_agree", true}};
    full.update(meta);
    return Call("POST", kCertificates, {{"provider", "letsencrypt"}, {"domain_names", {"le.example"}}, {"meta", full}});
  }

  testsupport::TempDir tmp;
};

TEST_F(CertificateAcceptance, CustomCertificateFromAKeyPair) {
  // A pair that does not belong together is refused before anything exists.
  UsePair(SelfSigned("web.example").certificate, SelfSigned("web.example").key);
  Config(kCustom);
  std::string err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Unable to validate certificate, got error: 400 Bad Request"), std::string::npos) << err;
  // Validation comes first and stops the apply, so the request that would create a certificate is
  // missing from the list.
  EXPECT_EQ(Seen(kCertificates), std::vector<std::string>{"POST /api/nginx/certificates/validate"});
  EXPECT_TRUE(StateOf("quorvane_certificate_custom.c").is_null());
  EXPECT_TRUE(Certificates().empty());
  ExpectNoTemporaryFiles();

  const KeyPair first = SelfSigned("web.example", "DNS:web.example,DNS:www.web.example");
  UsePair(first);
  // Drops the GET that Certificates() sent above; it would otherwise open the list of requests
  // compared after the apply.
  Seen(kCertificates);
  const auto applied = TracedRun({"apply", "-auto-approve"});
  // The second line of each text's Base64, which differs from one key pair
  // to the next.
  for (const std::string& text : {first.key, first.certificate}) {
    // Finds the start of the third line, the second of Base64. With a header of 27 characters and
    // Base64 lines of 64, the line ends are at 27 and 92, so the line starts at 93 and is 64 long.
    const size_t second = text.find('\n', text.find('\n') + 1) + 1;
    const std::string line = text.substr(second, text.find('\n', second) - second);
    // A single line is searched for, so a text is found even if the log writes its line breaks in
    // another form; it must be long enough not to match by chance.
    ASSERT_GE(line.size(), 16U);
    EXPECT_EQ(applied.find(line), std::string::npos) << "a text reached the output or the log: " << line;
  }
  // The order is part of the check: validation before creation, the upload to the id that the
  // creation returned, and a read that fills the state from the server.
  EXPECT_EQ(Seen(kCertificates),
            (std::vector<std::string>{"POST /api/nginx/certificates/validate", "POST /api/nginx/certificates",
                                      "POST /api/nginx/certificates/1/upload", "GET /api/nginx/certificates/1"}));
  const json server = Call("GET", PathOf(1));
  json state = StateOf("quorvane_certificate_custom.c");
  EXPECT_EQ(state["id"], 1);
  EXPECT_EQ(state["name"], "web");
  EXPECT_EQ(state["certificate"], first.certificate);
  EXPECT_EQ(state["certificate_key"], first.key);
  EXPECT_EQ(Sorted(state)["domain_names"], json({"web.example", "www.web.example"}));
  EXPECT_EQ(state["expires_on"], server["expires_on"]);
  EXPECT_EQ(state["owner_user_id"], 1);
  ExpectNoTemporaryFiles();
  PlansClean();

  // Another pair: a new certificate in place of the old one.
  const KeyPair second = SelfSigned("web.example", "DNS:web.example");
  UsePair(second);
  // With -detailed-exitcode, 2 means a plan with changes, 0 one without and 1 an error.
  const auto plan = Tf({"plan", "-detailed-exitcode"}, 2);
  EXPECT_NE(plan.out.find("must be replaced"), std::string::npos) << plan.out;
  EXPECT_NE(plan.out.find("Plan: 1 to add, 0 to change, 1 to destroy."), std::string::npos) << plan.out;
  EXPECT_EQ(plan.out.find("BEGIN"), std::string::npos) << "the texts are sensitive: " << plan.out;
  Apply();
  const json now = Certificates();
  ASSERT_EQ(now.size(), 1U);
  // The old certificate had id 1 and is gone; the server does not hand out its id again.
  EXPECT_EQ(now[0]["id"], 2);
  EXPECT_EQ(now[0]["meta"]["certificate"], second.certificate);
  EXPECT_EQ(StateOf("quorvane_certificate_custom.c")["id"], 2);
  ExpectNoTemporaryFiles();
  PlansClean();

  // Gone from the server: planned again.
  ASSERT_EQ(Call("DELETE", PathOf(2)), true);
  const auto again = Tf({"plan", "-detailed-exitcode"}, 2);
  // 0 to destroy, because the refresh met a 404 and dropped the resource from the state before
  // planning.
  EXPECT_NE(again.out.find("Plan: 1 to add, 0 to change, 0 to destroy."), std::string::npos) << again.out;
  Tf({"destroy", "-auto-approve"});
  ExpectNoTemporaryFiles();
}

// A failure in any step reaches the user; what exists on the server stays
// tracked (its id alone), and the temporary files go on every path.
TEST_F(CertificateAcceptance, CustomCertificateStepsThatFail) {
  UsePair(SelfSigned("web.example"));
  Config(kCustom);
  const std::string address = "quorvane_certificate_custom.c";
  struct Fault {
    std::string method, path;
    int status;
    json body;
    std::string detail;
    json trackedId;  // the id that the state keeps, or null
  };
  // The rows depend on their order. The first four leave no certificate behind; the fifth creates
  // id 1 before its upload fails, and the next two replace it by 2 and then 3, which is why their
  // paths hold these numbers. A new row that gets as far as a creation shifts the ids after it.
  for (const Fault& f : {
           Fault{"POST", kCertificates + "/validate", 500, nullptr,
                 "Unable to validate certificate, got error: 500 Internal Server Error", nullptr},
           Fault{"POST", kCertificates + "/validate", 200, R"({"certificate_key":true})",
                 "Unable to validate certificate, got error: no value given for required property certificate",
                 nullptr},
           Fault{"POST", kCertificates, 500, nullptr,
                 "Unable to create certificate, got error: 500 Internal Server Error", nullptr},
           // A success without a certificate records nothing: an id 0 could be
           // neither read nor deleted.
           Fault{"POST", kCertificates, 201, "",
                 "Unable to create certificate, got error: the reply holds no certificate", nullptr},
           Fault{"POST", kCertificates + "/1/upload", 500, nullptr,
                 "Unable to upload certificate, got error: 500 Internal Server Error", 1},
           // The next apply replaces the certificate that only its id tracks.
           // An upload answered without the certificate stored nothing.
           Fault{"POST", kCertificates + "/2/upload", 200, "",
                 "Unable to upload certificate, got error: the reply holds no certificate", 2},
           Fault{"GET", kCertificates + "/3", 500, nullptr,
                 "Unable to read certificate, got error: 500 Internal Server Error", 3},
       }) {
    // A planted reply serves one request: the third row gets past /validate, which the first two
    // rows had answered with faults, and the Apply after the loop meets none.
    Plant(f.method, f.path, f.status, f.body);
    const std::string err = Fails({"apply", "-auto-approve"});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find(f.detail), std::string::npos) << err;
    const json state = StateOf(address);
    if (f.trackedId.is_null()) {
      EXPECT_TRUE(state.is_null()) << f.detail << ": " << state;
    } else {
      ASSERT_FALSE(state.is_null()) << f.detail;
      EXPECT_EQ(state["id"], f.trackedId) << f.detail;
      // A creation that fails but returns a state leaves the resource tainted in Terraform, which
      // is why the next apply replaces it although its other attributes are null.
      EXPECT_TRUE(state["name"].is_null() && state["certificate"].is_null()) << "only the id: " << state;
    }
    ExpectNoTemporaryFiles();
  }
  Apply();
  const json now = Certificates();
  ASSERT_EQ(now.size(), 1U) << "the partly made certificates were replaced: " << now;
  EXPECT_EQ(StateOf(address)["id"], now[0]["id"]);
  PlansClean();

  // A read that fails otherwise than with 404 keeps the state; a delete that
  // fails keeps the certificate.
  const json before = StateOf(address);
  Plant("GET", PathOf(before["id"]), 500);
  EXPECT_NE(Fails({"plan"}).find("Unable to read certificate, got error: 500 Internal Server Error"),
            std::string::npos);
  struct Refusal {
    int status;
    json body;
    std::string summary, detail;
  };
  // A delete succeeds by a body that confirms it and not by its status alone: 200 with false or
  // with nothing is an error of its own kind, without the HTTP status in the text.
  for (const Refusal& r :
       {Refusal{200, "false", "Server Error", "Unable to delete certificate."},
        Refusal{200, "", "Server Error", "Unable to delete certificate."},
        Refusal{500, nullptr, "Client Error", "Unable to delete certificate, got error: 500 Internal Server Error"}}) {
    Plant("DELETE", PathOf(before["id"]), r.status, r.body);
    const std::string err = Fails({"destroy", "-auto-approve"});
    EXPECT_NE(err.find(r.summary), std::string::npos) << err;
    EXPECT_NE(err.find(r.detail), std::string::npos) << err;
    EXPECT_EQ(StateOf(address)["id"], before["id"]);
  }
  Tf({"destroy", "-auto-approve"});
  EXPECT_TRUE(Certificates().empty());
}

// Terraform killed while the plug-in waits on a slow upload: the plug-in
// ends on its own within a few seconds and leaves none of its files (the
// socket, the texts' temporary files) in $TMPDIR; also when it logs to the
// standard error that terraform read.
TEST_F(CertificateAcceptance, PluginEndsWhenTerraformIsKilledDuringAnUpload) {
  using namespace std::chrono_literals;
  UsePair(SelfSigned("web.example"));
  Config(kCustom);
  // Follows the server's numbering, in which deleted certificates do not free their ids: the first
  // pass uploads to 1, the second to 2.
  int id = 0;
  for (const char* level : {"", "trace"}) {
    ASSERT_TRUE(Certificates().empty()) << level;
    const std::string upload = PathOf(++id) + "/upload";
    // 60 seconds outlast the steps after the kill, about 10 for the wait and 5 for the plug-in, so
    // a reply to the upload cannot be what ends the plug-in.
    PlantFault({{"method", "POST"}, {"path", upload}, {"delay_ms", 60000}});
    testsupport::Environment env = ws.Env();
    if (*level != '\0') env.Set("TF_LOG", level).Set("TF_LOG_PATH", (ws.Dir() / "trace.log").string());
    testsupport::Process terraform({"terraform", "apply", "-auto-approve", "-no-color"}, env, ws.Dir());
    // The server lists a request when it arrives, before the delayed reply. Seen drops what it
    // returns, but the loop below ends at the first poll that finds the upload.
    const auto uploading = [this, &upload] {
      const auto seen = Seen();
      return std::find(seen.begin(), seen.end(), "POST " + upload) != seen.end();
    };
    for (const auto until = std::chrono::steady_clock::now() + 60s; !uploading();) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << level << ": the upload never came";
      std::this_thread::sleep_for(20ms);
    }
    // Without a running plug-in at this point, the empty list after the kill would prove nothing.
    ASSERT_FALSE(ws.Plugins().empty()) << level;
    // SIGKILL cannot be caught, so Terraform has no chance to stop the plug-in or to tidy up.
    terraform.Signal(SIGKILL);
    terraform.Wait(10s);
    const auto killed = std::chrono::steady_clock::now();
    while (!ws.Plugins().empty() && std::chrono::steady_clock::now() - killed < 5s) std::this_thread::sleep_for(20ms);
    const std::vector<int> left = ws.Plugins();
    EXPECT_TRUE(left.empty()) << level << ": a plug-in outlived terraform by five seconds";
    // Reached after a failure too, because the check above is an EXPECT; a leftover process must
    // not disturb the second pass.
    for (const int pid : left) ::kill(pid, SIGKILL);
    ExpectNoTemporaryFiles();
    // The certificate that the killed apply made.
    for (const json& c : Certificates()) Call("DELETE", PathOf(c["id"]));
  }
}

// Texts that replies leave out or give back reformatted neither fail the
// apply nor plan a replacement.
TEST_F(CertificateAcceptance, CustomTextsAsTheServerShowsThem) {
  const KeyPair pair = SelfSigned("web.example");
  UsePair(pair);
  Config(kCustom);
  // The apply sees the texts come back with CRLF line ends, yet the state must hold them as the
  // files have them, otherwise the next plan would differ.
  Hooks({{"crlf", true}});
  Apply();
  EXPECT_EQ(StateOf("quorvane_certificate_custom.c")["certificate"], pair.certificate);
  PlansClean();
  Hooks({{"crlf", false}, {"hide", {"certificate", "certificate_key"}}});
  PlansClean();
  // A refresh-only apply writes what the read gave into the state, so it shows that the hidden key
  // is kept from the old state and not cleared.
  Tf({"apply", "-refresh-only", "-auto-approve"});
  EXPECT_EQ(StateOf("quorvane_certificate_custom.c")["certificate_key"], pair.key);
  PlansClean();
}

// Creations wait for one another; what the configuration leaves out is
// known after apply; no secret shows in any output or log line.
TEST_F(CertificateAcceptance, LetsencryptCertificatesOneAtATime) {
  const std::string credentials = "dns-token-5f0c9e1d";
  // A number unlikely to occur elsewhere in the output, kept as text since both the configuration
  // and the search pattern need it that way.
  const std::string seconds = "7341";
  // The delay stretches each creation, so that two running at once would show in their times.
  Hooks({{"delay_ms", 400}});
  // The three resources do not refer to one another, so Terraform itself would create them in
  // parallel; the waiting has to come from the provider.
  Config(Letsencrypt("dns", "dns.example",
                     "  dns_challenge            = true\n  dns_provider             = \"cloudflare\"\n"
                     "  dns_provider_credentials = \"" +
                         credentials + "\"\n  propagation_seconds      = " + seconds + "\n") +
         Letsencrypt("http", "http.example", "  dns_provider = \"route53\"\n") + Letsencrypt("plain", "plain.example"));
  const std::string outputs = TracedRun({"plan"}) + TracedRun({"apply", "-auto-approve"});

  json creations = json::parse(api.Get("/__test/certificates/creations")->body);
  ASSERT_EQ(creations.size(), 3U);
  std::sort(creations.begin(), creations.end(),
            [](const json& a, const json& b) { return a["started"] < b["started"]; });
  for (size_t i = 1; i < creations.size(); ++i) {
    // If the first creation ran from 0 to 400, the second may start at 400 but not at 399.
    EXPECT_GE(creations[i]["started"], creations[i - 1]["finished"]) << "creations overlapped: " << creations;
  }

  const json dns = StateOf("quorvane_certificate_letsencrypt.dns");
  EXPECT_EQ(dns["dns_challenge"], true);
  EXPECT_EQ(dns["dns_provider"], "cloudflare");
  EXPECT_EQ(dns["dns_provider_credentials"], credentials);
  EXPECT_EQ(dns["propagation_seconds"], 7341);
  const json http = StateOf("quorvane_certificate_letsencrypt.http");
  EXPECT_EQ(http["dns_challenge"], false);
  EXPECT_EQ(http["dns_provider"], "route53") << "configured, though not sent without the challenge";
  EXPECT_TRUE(http["dns_provider_credentials"].is_null() && http["propagation_seconds"].is_null()) << http;
  const json plain = StateOf("quorvane_certificate_letsencrypt.plain");
  EXPECT_TRUE(plain["dns_provider"].is_null()) << "planned unknown, known after apply: " << plain;
  for (const json& s : {dns, http, plain}) {
    EXPECT_EQ(s["letsencrypt_email"], "ops@example.com");
    EXPECT_EQ(s["letsencrypt_agree"], true);
    EXPECT_GE(s["id"], 1);
    EXPECT_FALSE(s["expires_on"].get<std::string>().empty());
  }

  EXPECT_EQ(outputs.find(credentials), std::string::npos) << "the DNS credentials were shown";
  // The pattern wants a non-digit or an edge on both sides, so the same digits inside a longer
  // number, as in 573410, do not count.
  EXPECT_FALSE(std::regex_search(outputs, std::regex("(^|[^0-9])" + seconds + "([^0-9]|$)")))
      << "the propagation time was shown";
  EXPECT_NE(outputs.find("(sensitive value)"), std::string::npos);
  PlansClean();
  ExpectNoTemporaryFiles();
}

// The server's meta may omit the settings: the configured values stay.
TEST_F(CertificateAcceptance, LetsencryptSettingsThatRepliesOmit) {
  // The settings of meta are withheld, so the values checked below must come from the
  // configuration or, for dns_challenge of `plain`, from the default.
  Hooks({{"hide",
          {"letsencrypt_email", "letsencrypt_agree", "dns_challenge", "dns_provider", "dns_provider_credentials",
           "propagation_seconds"}}});
  Config(Letsencrypt("dns", "dns.example",
                     "  dns_challenge            = true\n  dns_provider             = \"cloudflare\"\n"
                     "  dns_provider_credentials = \"token\"\n") +
         Letsencrypt("plain", "plain.example"));
  Apply();
  const json dns = StateOf("quorvane_certificate_letsencrypt.dns");
  EXPECT_EQ(dns["dns_challenge"], true);
  EXPECT_EQ(dns["dns_provider"], "cloudflare");
  EXPECT_EQ(dns["dns_provider_credentials"], "token");
  // Not configured and not in the reply, so it ends as null; a value still unknown after the apply
  // would be an error in Terraform.
  EXPECT_TRUE(dns["propagation_seconds"].is_null());
  const json plain = StateOf("quorvane_certificate_letsencrypt.plain");
  EXPECT_EQ(plain["letsencrypt_email"], "ops@example.com");
  EXPECT_EQ(plain["letsencrypt_agree"], true);
  EXPECT_EQ(plain["dns_challenge"], false);
  PlansClean();
  Tf({"apply", "-refresh-only", "-auto-approve"});
  PlansClean();

  // Changed on the server's side of the configuration: a replacement.
  Config(Letsencrypt("dns", "dns.example",
                     "  dns_challenge            = true\n  dns_provider             = \"cloudflare\"\n"
                     "  dns_provider_credentials = \"token\"\n") +
         Letsencrypt("plain", "other.example"));
  const auto plan = Tf({"plan", "-detailed-exitcode"}, 2);
  EXPECT_NE(plan.out.find("must be replaced"), std::string::npos) << plan.out;
  // Only the domain of `plain` changed, so one certificate is replaced and `dns` is left out of
  // the counts.
  EXPECT_NE(plan.out.find("Plan: 1 to add, 0 to change, 1 to destroy."), std::string::npos) << plan.out;
}

TEST_F(CertificateAcceptance, LetsencryptRefusals) {
  // The agreement is checked at plan time, before any call.
  Config(R"(resource "quorvane_certificate_letsencrypt" "x" {
  domain_names      = ["x.example"]
  letsencrypt_email = "ops@example.com"
  letsencrypt_agree = false
}
)");
  std::string err = Fails({"plan"});
  EXPECT_NE(err.find("letsencrypt_agree"), std::string::npos) << err;
  EXPECT_NE(err.find("value must be true"), std::string::npos) << err;
  EXPECT_TRUE(Seen(kCertificates).empty());

  // A creation that the server refuses records nothing and frees the lock
  // for the next.
  Config(Letsencrypt("x", "x.example", "  dns_challenge = true\n") + Letsencrypt("y", "y.example"));
  // Terraform goes on with `y` after `x` has failed, and both creations take the same lock; were
  // it kept after the 400, a `y` that comes second would wait on it.
  err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Unable to create certificate, got error: 400 Bad Request"), std::string::npos) << err;
  EXPECT_TRUE(StateOf("quorvane_certificate_letsencrypt.x").is_null());
  EXPECT_FALSE(StateOf("quorvane_certificate_letsencrypt.y").is_null());

  // A read answered 404 finds the certificate gone.
  const json y = StateOf("quorvane_certificate_letsencrypt.y");
  ASSERT_EQ(Call("DELETE", PathOf(y["id"])), true);
  // `x` leaves the configuration, so that the plan counts `y` alone.
  Config(Letsencrypt("y", "y.example"));
  const auto plan = Tf({"plan", "-detailed-exitcode"}, 2);
  EXPECT_NE(plan.out.find("Plan: 1 to add, 0 to change, 0 to destroy."), std::string::npos) << plan.out;
}

TEST_F(CertificateAcceptance, ImportOfEachKind) {
  const KeyPair pair = SelfSigned("web.example", "DNS:web.example");
  UsePair(pair);
  const json custom = MakeCustom("web", pair);
  const json dns = MakeLetsencrypt({{"dns_challenge", true},
                                    {"dns_provider", "cloudflare"},
                                    {"dns_provider_credentials", "token"},
                                    {"propagation_seconds", 30}});
  // Repeats the values that the two records were made with, which lets the plan after the imports
  // be clean.
  Config(kCustom + Letsencrypt("le", "le.example",
                               "  dns_challenge            = true\n  dns_provider             = \"cloudflare\"\n"
                               "  dns_provider_credentials = \"token\"\n  propagation_seconds      = 30\n"));

  struct Refused {
    std::string address, id, detail;
  };
  for (const Refused& r : {
           Refused{"quorvane_certificate_custom.c", dns["id"].dump(),
                   "The certificate is not a custom certificate, got provider: letsencrypt"},
           Refused{"quorvane_certificate_letsencrypt.le", custom["id"].dump(),
                   "The certificate is not a letsencrypt certificate, got provider: other"},
           Refused{"quorvane_certificate_custom.c", "x1",
                   "Could not convert id to number, got error: parsing \"x1\": invalid syntax"},
           Refused{"quorvane_certificate_letsencrypt.le", "0",
                   "Unable to read certificate, got error: certID must be greater than 1"},
           Refused{"quorvane_certificate_letsencrypt.le", "77", "Unable to read certificate, got error: 404 Not Found"},
       }) {
    const std::string err = Fails({"import", r.address, r.id});
    EXPECT_NE(err.find("Client Error"), std::string::npos) << err;
    EXPECT_NE(err.find(r.detail), std::string::npos) << err;
    // Terraform refuses to import to an address that the state already holds, so a refused import
    // that left something would also break the imports below.
    EXPECT_TRUE(StateOf(r.address).is_null()) << r.address;
  }

  Tf({"import", "quorvane_certificate_custom.c", custom["id"].dump()});
  Tf({"import", "quorvane_certificate_letsencrypt.le", dns["id"].dump()});
  const json c = StateOf("quorvane_certificate_custom.c");
  EXPECT_EQ(c["name"], "web");
  EXPECT_EQ(c["certificate_key"], pair.key);
  EXPECT_EQ(c["created_on"], custom["created_on"]);
  const json le = StateOf("quorvane_certificate_letsencrypt.le");
  EXPECT_EQ(le["dns_provider_credentials"], "token");
  EXPECT_EQ(le["propagation_seconds"], 30);
  PlansClean();
  ExpectNoTemporaryFiles();
}

// What the server does not show after an import (a key it hides, a
// `dns_provider` it does not echo without the challenge) or shows
// reformatted (CRLF line ends) is adopted in place: the apply keeps the ids
// and sends no certificate request but the validation of the adopted key. A
// value that it shows and that differs still replaces.
TEST_F(CertificateAcceptance, ImportAdoptsWhatTheServerDoesNotShow) {
  const KeyPair pair = SelfSigned("web.example", "DNS:web.example");
  UsePair(pair);
  const json custom = MakeCustom("web", pair);
  const json le = MakeLetsencrypt({{"dns_challenge", false}});
  Hooks({{"crlf", true}, {"hide", {"certificate_key"}}});
  const std::string http = "  dns_challenge = false\n  dns_provider  = \"route53\"\n";
  Config(kCustom + Letsencrypt("le", "le.example", http));
  Tf({"import", "quorvane_certificate_custom.c", custom["id"].dump()});
  Tf({"import", "quorvane_certificate_letsencrypt.le", le["id"].dump()});
  EXPECT_TRUE(StateOf("quorvane_certificate_custom.c")["certificate_key"].is_null());
  EXPECT_NE(StateOf("quorvane_certificate_custom.c")["certificate"], pair.certificate) << "the server's CRLF form";
  EXPECT_TRUE(StateOf("quorvane_certificate_letsencrypt.le")["dns_provider"].is_null());

  const auto plan = Tf({"plan", "-out=import.plan", "-detailed-exitcode"}, 2);
  EXPECT_NE(plan.out.find("Plan: 0 to add, 2 to change, 0 to destroy."), std::string::npos) << plan.out;
  const json planned = json::parse(Tf({"show", "-json", "import.plan"}).out);
  for (const json& change : planned["resource_changes"]) {
    EXPECT_EQ(change["change"]["actions"], json({"update"})) << change["address"];
  }
  Seen(kCertificates);
  Tf({"apply", "import.plan"});
  EXPECT_EQ(Seen(kCertificates), std::vector<std::string>{"POST /api/nginx/certificates/validate"})
      << "an adoption sends nothing but the check of the key";
  const json c = StateOf("quorvane_certificate_custom.c");
  EXPECT_EQ(c["id"], custom["id"]);
  EXPECT_EQ(c["certificate"], pair.certificate);
  EXPECT_EQ(c["certificate_key"], pair.key);
  EXPECT_EQ(c["domain_names"], json({"web.example"}));
  const json l = StateOf("quorvane_certificate_letsencrypt.le");
  EXPECT_EQ(l["id"], le["id"]);
  EXPECT_EQ(l["dns_provider"], "route53");
  EXPECT_EQ(l["expires_on"], le["expires_on"]);
  EXPECT_EQ(Certificates().size(), 2U);
  PlansClean();
  Tf({"apply", "-refresh-only", "-auto-approve"});
  PlansClean();

  std::string otherEmail = Letsencrypt("le", "le.example", http);
  otherEmail.replace(otherEmail.find("ops@"), 3, "sec");
  Config(kCustom + otherEmail);
  const auto changed = Tf({"plan", "-detailed-exitcode"}, 2);
  EXPECT_NE(changed.out.find("must be replaced"), std::string::npos) << changed.out;
  EXPECT_NE(changed.out.find("Plan: 1 to add, 0 to change, 1 to destroy."), std::string::npos) << changed.out;
}

// The reference to the certificate's id makes Terraform create the certificate first and the host
// second, with the id filled in from the first result.
TEST_F(CertificateAcceptance, ProxyHostOnTheCustomCertificate) {
  UsePair(SelfSigned("web.example", "DNS:web.example"));
  Config(kCustom + R"(
resource "quorvane_proxy_host" "web" {
  domain_names   = ["web.example"]
  forward_scheme = "http"
  forward_host   = "backend"
  forward_port   = 8080
  certificate_id = quorvane_certificate_custom.c.id
  ssl_forced     = true
}
)");
  Apply();
  const json hosts = Call("GET", "/api/nginx/proxy-hosts");
  ASSERT_EQ(hosts.size(), 1U);
  EXPECT_EQ(hosts[0]["certificate_id"], StateOf("quorvane_certificate_custom.c")["id"]);
  EXPECT_EQ(StateOf("quorvane_proxy_host.web")["certificate_id"], hosts[0]["certificate_id"]);
  PlansClean();
}

TEST_F(CertificateAcceptance, DataSourcesMatchTheServer) {
  const std::string list = R"(data "quorvane_certificates" "all" {}
output "all" {
  value     = data.quorvane_certificates.all.certificates
  sensitive = true
}
)";
  Config(list);
  Apply();
  EXPECT_EQ(json::parse(Tf({"output", "-json", "all"}).out), json::array()) << "none: a known empty set";

  const KeyPair pair = SelfSigned("web.example", "DNS:web.example,DNS:www.web.example");
  const json custom = MakeCustom("web", pair);
  const json le = MakeLetsencrypt({{"dns_challenge", false}});
  // The whole data source is output, and Terraform demands the sensitive mark on an output that
  // contains sensitive values.
  auto one = [](const std::string& name, const json& id) {
    return "data \"quorvane_certificate\" \"" + name + "\" {\n  id = " + id.dump() + "\n}\noutput \"" + name +
           "\" {\n  value     = data.quorvane_certificate." + name + "\n  sensitive = true\n}\n";
  };
  Config(one("custom", custom["id"]) + one("le", le["id"]) + list);
  const auto applied = Tf({"apply", "-auto-approve"});
  EXPECT_EQ(applied.out.find("BEGIN"), std::string::npos) << "the meta is sensitive: " << applied.out;
  // output -json prints sensitive values in clear, which the comparisons need.
  const json out = json::parse(Tf({"output", "-json"}).out);

  // A server record as the data sources show it.
  auto shown = [](json record) {
    // Terraform reserves `provider` in its blocks, and the data sources show the member as
    // provider_name.
    record["provider_name"] = record["provider"];
    record.erase("provider");
    return Shown(record);
  };
  const json customShown = shown(Call("GET", PathOf(custom["id"])));
  const json leShown = shown(Call("GET", PathOf(le["id"])));
  EXPECT_EQ(Sorted(out["custom"]["value"]), customShown);
  EXPECT_EQ(out["custom"]["value"]["meta"]["certificate_key"], pair.key);
  EXPECT_EQ(Sorted(out["le"]["value"]), leShown);
  // The booleans given to MakeLetsencrypt come out as the texts true and false here.
  EXPECT_EQ(out["le"]["value"]["meta"], json({{"letsencrypt_email", "ops@example.com"},
                                              {"letsencrypt_agree", "true"},
                                              {"dns_challenge", "false"}}));
  json all = out["all"]["value"];
  ASSERT_EQ(all.size(), 2U);
  std::sort(all.begin(), all.end(), [](const json& x, const json& y) { return x["id"] < y["id"]; });
  EXPECT_EQ(Sorted(all[0]), customShown);
  EXPECT_EQ(Sorted(all[1]), leShown);

  struct Case {
    std::string id, detail;
  };
  for (const Case& c : {Case{"0", "Unable to read certificate, got error: certID must be greater than 1"},
                        Case{"9", "Unable to read certificate, got error: 404 Not Found"}}) {
    // The id is known at plan time, so the data source is read during the plan and a plan is
    // enough to meet the error.
    Config("data \"quorvane_certificate\" \"x\" {\n  id = " + c.id + "\n}\n");
    const std::string err = Fails({"plan"});
    EXPECT_NE(err.find(c.detail), std::string::npos) << err;
  }
  Config(list);
  Plant("GET", kCertificates, 500);
  EXPECT_NE(Fails({"plan"}).find("Unable to read certificates, got error: 500 Internal Server Error"),
            std::string::npos);
}

// What a certificate's state holds after a change, by where its first state
// came from: the provider's own create sends every value that it records,
// so a value that such a state lacks is held by nobody and replaces the
// certificate when configured; an import adopts only what the server keeps
// without showing it, where the record shows what holds it (the key of the
// certificate text that it shows, checked by a validation; the DNS
// credentials and propagation time with the DNS challenge on). While the
// challenge is off the DNS settings are never sent, and a change of them is
// an update that sends nothing.
struct Change {
  std::string name{};
  bool custom = false;
  // The first state: the provider's create of these attribute lines, or,
  // when `made` is an object, an import of the certificate that the API
  // makes from it (a Let's Encrypt meta, or {"files": false} for a custom
  // certificate without files).
  std::string created{};
  json made{};
  json hidden = json::array();          // the meta members that replies leave out
  std::string lines{};                  // the configuration then applied
  std::string action{};                 // the plan: "replace", "update" or "none"
  std::vector<std::string> requests{};  // what its apply sends of certificates
  std::string error{};                  // the apply's error, where it fails
  bool otherKey = false;                // the configured key is another pair's
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

const std::string kDns =
    "  dns_challenge            = true\n  dns_provider             = \"cloudflare\"\n"
    "  dns_provider_credentials = \"token\"\n";
const std::string kPost = "POST /api/nginx/certificates";
const std::string kDelete1 = "DELETE /api/nginx/certificates/1";

class CertificateChange : public CertificateAcceptance, public ::testing::WithParamInterface<Change> {
 protected:
  const Change& c = GetParam();
  const std::string address = c.custom ? "quorvane_certificate_custom.c" : "quorvane_certificate_letsencrypt.le";

  void Configure(const std::string& lines) { Config(c.custom ? kCustom : Letsencrypt("le", "le.example", lines)); }

  // The server's certificate as it holds it, hidden members too.
  json Held() {
    Hooks({{"hide", json::array()}});
    const json all = Certificates();
    Hooks({{"hide", c.hidden}});
    EXPECT_EQ(all.size(), 1U) << "one certificate, neither orphaned nor doubled: " << all;
    return all.empty() ? json() : all[0];
  }

  // The state claims nothing that the server does not hold: each setting is
  // the server's, or null where the server holds none; while the DNS
  // challenge is off, the DNS settings are the configuration's alone.
  void ExpectStateHeld() {
    const json held = Held();
    const json state = StateOf(address);
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state["id"], held["id"]);
    const json& meta = held["meta"];
    auto expect = [&](const std::string& attribute, const json& none) {
      EXPECT_EQ(state[attribute], meta.value(attribute, none)) << attribute << " in " << held;
    };
    if (c.custom) {
      EXPECT_EQ(state["name"], held["nice_name"]);
      expect("certificate", nullptr);
      expect("certificate_key", nullptr);
      return;
    }
    EXPECT_EQ(Sorted(state)["domain_names"], Sorted(held)["domain_names"]);
    expect("letsencrypt_email", nullptr);
    expect("letsencrypt_agree", nullptr);
    // The challenge is off where the server shows none, and so in a state
    // that holds none.
    const bool challenge = meta.value("dns_challenge", false);
    EXPECT_EQ(state["dns_challenge"].is_null() ? false : state["dns_challenge"].get<bool>(), challenge) << held;
    if (!challenge) return;
    for (const char* setting : {"dns_provider", "dns_provider_credentials", "propagation_seconds"}) {
      expect(setting, nullptr);
    }
  }
};

TEST_P(CertificateChange, ReachesTheServerOrIsHeldThere) {
  Hooks({{"dns_settings_required", false}});
  const KeyPair pair = SelfSigned("web.example", "DNS:web.example");
  UsePair(pair);
  if (c.made.is_object()) {
    const json made = c.custom ? (c.made.value("files", true)
                                      ? MakeCustom("web", pair)
                                      : Call("POST", kCertificates, {{"provider", "other"}, {"nice_name", "web"}}))
                               : MakeLetsencrypt(c.made);
    Hooks({{"hide", c.hidden}});
    Configure(c.lines);
    Tf({"import", address, made["id"].dump()});
  } else {
    Configure(c.created);
    Apply();
    Hooks({{"hide", c.hidden}});
    Configure(c.lines);
  }
  if (c.otherKey) UsePair(pair.certificate, SelfSigned("web.example").key);
  const json before = StateOf(address);

  const auto plan = Tf({"plan", "-out=change.plan", "-detailed-exitcode"}, c.action == "none" ? 0 : 2);
  const json planned = json::parse(Tf({"show", "-json", "change.plan"}).out);
  json actions = json::array({"no-op"});
  for (const json& change : planned.value("resource_changes", json::array())) actions = change["change"]["actions"];
  const json want = c.action == "replace"  ? json({"delete", "create"})
                    : c.action == "update" ? json({"update"})
                                           : json({"no-op"});
  EXPECT_EQ(actions, want) << plan.out;

  Seen();
  if (!c.error.empty()) {
    const std::string err = Fails({"apply", "change.plan"});
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_NE(err.find("certificate_key"), std::string::npos) << "on the key: " << err;
    EXPECT_EQ(Seen(kCertificates), c.requests);
    EXPECT_EQ(StateOf(address), before) << "nothing recorded";
    return;
  }
  Tf({"apply", "change.plan"});
  EXPECT_EQ(Seen(kCertificates), c.requests);
  ExpectStateHeld();
  PlansClean();
  ExpectStateHeld();
  ExpectNoTemporaryFiles();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CertificateChange,
    ::testing::Values(
        Change{.name = "PropagationAddedAfterCreate",
               .created = kDns,
               .lines = kDns + "  propagation_seconds      = 300\n",
               .action = "replace",
               .requests = {kDelete1, kPost}},
        Change{.name = "CredentialsAddedAfterCreate",
               .created = "  dns_challenge = true\n  dns_provider  = \"cloudflare\"\n",
               .lines = kDns,
               .action = "replace",
               .requests = {kDelete1, kPost}},
        Change{.name = "DnsProviderAddedAfterCreate",
               .created = "  dns_challenge            = true\n  dns_provider_credentials = \"token\"\n",
               .lines = kDns,
               .action = "replace",
               .requests = {kDelete1, kPost}},
        Change{.name = "DnsSettingsChangedWithTheChallengeOff",
               .created = "  dns_provider             = \"cloudflare\"\n  dns_provider_credentials = \"a\"\n"
                          "  propagation_seconds      = 10\n",
               .lines = "  dns_provider             = \"route53\"\n  dns_provider_credentials = \"b\"\n"
                        "  propagation_seconds      = 20\n",
               .action = "update",
               .requests = {}},
        Change{.name = "ImportWithTheCredentialsAndPropagationHidden",
               .made = {{"dns_challenge", true},
                        {"dns_provider", "cloudflare"},
                        {"dns_provider_credentials", "token"},
                        {"propagation_seconds", 30}},
               .hidden = {"dns_provider_credentials", "propagation_seconds"},
               .lines = kDns + "  propagation_seconds      = 30\n",
               .action = "update",
               .requests = {}},
        Change{.name = "ImportWithTheChallengeHeldByNobody",
               .made = json::object(),
               .lines = kDns,
               .action = "replace",
               .requests = {kDelete1, kPost}},
        Change{.name = "ImportWithTheDnsProviderHeldByNobody",
               .made = {{"dns_challenge", true}, {"dns_provider_credentials", "token"}},
               .lines = kDns,
               .action = "replace",
               .requests = {kDelete1, kPost}},
        Change{.name = "ImportWithDnsSettingsAndTheChallengeOff",
               .made = {{"dns_challenge", false}},
               .lines = "  dns_provider             = \"route53\"\n  dns_provider_credentials = \"x\"\n"
                        "  propagation_seconds      = 5\n",
               .action = "update",
               .requests = {}},
        Change{.name = "ImportWithoutAChallengeShown", .made = json::object(), .action = "none", .requests = {}},
        Change{
            .name = "ImportOfACustomCertificateWithoutFiles",
            .custom = true,
            .made = {{"files", false}},
            .action = "replace",
            .requests = {kDelete1, kPost + "/validate", kPost, kPost + "/2/upload", "GET /api/nginx/certificates/2"}},
        Change{.name = "ImportWithTheKeyHidden",
               .custom = true,
               .made = json::object(),
               .hidden = {"certificate_key"},
               .action = "update",
               .requests = {kPost + "/validate"}},
        Change{.name = "ImportWithTheKeyHiddenAndAnotherKeyConfigured",
               .custom = true,
               .made = json::object(),
               .hidden = {"certificate_key"},
               .action = "update",
               .requests = {kPost + "/validate"},
               .error = "Unable to validate certificate, got error: 400 Bad Request",
               .otherKey = true}),
    [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

}  // namespace
}  // namespace acceptance
