// /api/nginx/certificates: custom certificates (provider "other"), created
// empty and then given their files by a multipart upload that OpenSSL checks,
// and Let's Encrypt certificates (provider "letsencrypt").
//
// This server carries out no ACME challenge and asks no certificate
// authority: a Let's Encrypt creation whose body passes the checks is stored
// as the record of a certificate that would be valid for 90 days, with the
// request's meta as it came; renewing one only moves that date.
//
// Test hooks under /__test/certificates (see AddCertificateRoutes) delay
// each creation, record when each one ran, and shape what replies show of a
// certificate's meta.
#include <openssl/err.h>
#include <openssl/pem.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/server/openssl.h"
#include "testserver/server.h"

namespace testserver {

namespace {

namespace ssl = platform::server::ssl;
using ssl::Bio;
using ssl::Certificate;
using ssl::Key;

// A PEM text as OpenSSL reads it; never prompts for a passphrase.
Bio Pem(const std::string& text) { return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size()))); }
int NoPassphrase(char*, int, int, void*) { return 0; }

Certificate ReadCertificate(const std::string& text) {
  const Bio in = Pem(text);
  return Certificate(in ? PEM_read_bio_X509(in.get(), nullptr, NoPassphrase, nullptr) : nullptr);
}

Key ReadKey(const std::string& text) {
  const Bio in = Pem(text);
  return Key(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, NoPassphrase, nullptr) : nullptr);
}

std::string Utf8(const ASN1_STRING* s) {
  unsigned char* out = nullptr;
  const int n = ASN1_STRING_to_UTF8(&out, s);
  if (n < 0) return "";
  std::string text(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
  OPENSSL_free(out);
  return text;
}

std::string CommonName(const X509_NAME* name) {
  const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (at < 0) return "";
  return Utf8(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
}

std::string NameText(const X509_NAME* name) {
  const Bio out = ssl::MemoryBio();
  X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253);
  return ssl::Text(out.get());
}

std::chrono::system_clock::time_point TimeOf(const ASN1_TIME* t) {
  std::tm tm{};
  ASN1_TIME_to_tm(t, &tm);
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

std::int64_t Seconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The DNS names of the subject-alternative-name extension, else the common
// name.
std::vector<std::string> DomainNames(X509* cert) {
  std::vector<std::string> out;
  const ssl::Names names(static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
    if (name->type == GEN_DNS) out.push_back(Utf8(name->d.dNSName));
  }
  if (out.empty()) {
    if (std::string cn = CommonName(X509_get_subject_name(cert)); !cn.empty()) out.push_back(std::move(cn));
  }
  return out;
}

// The files of a validation or upload form and what the certificate says.
struct Files {
  std::string certificate, key;
  std::optional<std::string> intermediate;
  std::string cn, issuer;
  std::chrono::system_clock::time_point from, to;
  std::vector<std::string> domains;
};

// The form's files, checked: the certificate parses, the key parses and
// belongs to it, an intermediate certificate parses. None after a 400 reply.
std::optional<Files> CheckedFiles(const httplib::Request& req, httplib::Response& res) {
  auto fail = [&res](const std::string& message) {
    ERR_clear_error();
    Server::Fail(res, 400, message);
    return std::nullopt;
  };
  if (!req.is_multipart_form_data()) return fail("The body must be a multipart form");
  if (!req.has_file("certificate")) return fail("The form lacks the file \"certificate\"");
  if (!req.has_file("certificate_key")) return fail("The form lacks the file \"certificate_key\"");
  Files files;
  files.certificate = req.get_file_value("certificate").content;
  files.key = req.get_file_value("certificate_key").content;
  const Certificate cert = ReadCertificate(files.certificate);
  if (!cert) return fail("The certificate is not a PEM certificate");
  const Key key = ReadKey(files.key);
  if (!key) return fail("The certificate key is not a PEM private key");
  if (X509_check_private_key(cert.get(), key.get()) != 1)
    return fail("The certificate key does not match the certificate");
  if (req.has_file("intermediate_certificate")) {
    files.intermediate = req.get_file_value("intermediate_certificate").content;
    if (!ReadCertificate(*files.intermediate)) return fail("The intermediate certificate is not a PEM certificate");
  }
  files.cn = CommonName(X509_get_subject_name(cert.get()));
  files.issuer = NameText(X509_get_issuer_name(cert.get()));
  files.from = TimeOf(X509_get0_notBefore(cert.get()));
  files.to = TimeOf(X509_get0_notAfter(cert.get()));
  files.domains = DomainNames(cert.get());
  return files;
}

bool IsDomainName(const std::string& name) {
  std::string_view rest = name;
  if (rest.rfind("*.", 0) == 0) rest.remove_prefix(2);
  if (rest.empty() || rest.size() > 253) return false;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('.', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view label = rest.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    }
    start = end + 1;
  }
  return true;
}

bool IsText(const json& body, const char* member) {
  return body.contains(member) && body[member].is_string() && !body[member].get<std::string>().empty();
}

// The problem of a create body, or none. `dnsSettingsRequired`: the DNS
// challenge needs a DNS provider and its credentials.
std::optional<std::string> Problem(const json& body, bool dnsSettingsRequired) {
  if (!body.is_object()) return "the body must be an object";
  for (const auto& [name, value] : body.items()) {
    if (name != "provider" && name != "nice_name" && name != "domain_names" && name != "meta") {
      return "\"" + name + "\" is not allowed";
    }
  }
  const json provider = body.value("provider", json());
  if (provider != "other" && provider != "letsencrypt") return "\"provider\" must be other or letsencrypt";
  if (body.contains("nice_name") && !body["nice_name"].is_string()) return "\"nice_name\" must be a string";
  if (body.contains("meta") && !body["meta"].is_object()) return "\"meta\" must be an object";
  if (body.contains("domain_names")) {
    if (!body["domain_names"].is_array()) return "\"domain_names\" must be a list";
    for (const json& name : body["domain_names"]) {
      if (!name.is_string()) return "\"domain_names\" must hold strings";
    }
  }
  if (provider == "other")
    return body.contains("nice_name") ? std::nullopt : std::optional<std::string>("\"nice_name\" is required");

  const json names = body.value("domain_names", json::array());
  if (names.empty()) return "\"domain_names\" must name at least one domain";
  for (const json& name : names) {
    if (!IsDomainName(name)) return "\"" + name.get<std::string>() + "\" is not a domain name";
  }
  const json meta = body.value("meta", json::object());
  if (!IsText(meta, "letsencrypt_email") ||
      meta["letsencrypt_email"].get<std::string>().find('@') == std::string::npos) {
    return "\"meta.letsencrypt_email\" must be an e-mail address";
  }
  if (meta.value("letsencrypt_agree", json()) != true) return "\"meta.letsencrypt_agree\" must be true";
  if (meta.contains("dns_challenge") && !meta["dns_challenge"].is_boolean()) {
    return "\"meta.dns_challenge\" must be a boolean";
  }
  if (meta.contains("propagation_seconds") &&
      !(meta["propagation_seconds"].is_number_integer() && meta["propagation_seconds"].get<std::int64_t>() >= 0)) {
    return "\"meta.propagation_seconds\" must be a whole number of seconds";
  }
  if (dnsSettingsRequired && meta.value("dns_challenge", false)) {
    if (!IsText(meta, "dns_provider")) return "\"meta.dns_provider\" is required for the DNS challenge";
    if (!IsText(meta, "dns_provider_credentials")) {
      return "\"meta.dns_provider_credentials\" are required for the DNS challenge";
    }
  }
  return std::nullopt;
}

std::string Joined(const json& names) {
  std::string out;
  for (const json& name : names) out += (out.empty() ? "" : ", ") + name.get<std::string>();
  return out;
}

std::string WithCrlf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// What the test hooks set, and what they record.
class Hooks {
 public:
  struct Shaping {
    std::vector<std::string> hidden;  // meta members that replies leave out
    bool crlf = false;                // the texts in replies with CRLF line ends
  };

  void Configure(const json& body) {
    std::lock_guard lock(mu_);
    if (body.contains("delay_ms")) delay_ = std::chrono::milliseconds(body["delay_ms"].get<std::int64_t>());
    if (body.contains("hide")) shaping_.hidden = body["hide"].get<std::vector<std::string>>();
    if (body.contains("crlf")) shaping_.crlf = body["crlf"].get<bool>();
    if (body.contains("dns_settings_required")) dnsSettingsRequired_ = body["dns_settings_required"].get<bool>();
  }

  [[nodiscard]] bool DnsSettingsRequired() const {
    std::lock_guard lock(mu_);
    return dnsSettingsRequired_;
  }

  [[nodiscard]] std::chrono::milliseconds Delay() const {
    std::lock_guard lock(mu_);
    return delay_;
  }

  // A certificate record as replies show it.
  [[nodiscard]] json Shown(json record) const {
    std::lock_guard lock(mu_);
    json& meta = record["meta"];
    if (!meta.is_object()) return record;
    for (const std::string& name : shaping_.hidden) meta.erase(name);
    for (const char* text : {"certificate", "certificate_key"}) {
      if (shaping_.crlf && meta.contains(text) && meta[text].is_string()) meta[text] = WithCrlf(meta[text]);
    }
    return record;
  }

  // Microseconds on the server's steady clock.
  [[nodiscard]] std::int64_t Now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  void Record(json creation) {
    std::lock_guard lock(mu_);
    creations_.push_back(std::move(creation));
  }

  [[nodiscard]] json Creations() const {
    std::lock_guard lock(mu_);
    return creations_;
  }

 private:
  mutable std::mutex mu_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::milliseconds delay_{0};
  Shaping shaping_;
  bool dnsSettingsRequired_ = true;
  json creations_ = json::array();
};

// The new certificate of a checked create body.
json NewCertificate(json body) {
  const bool custom = body["provider"] == "other";
  const json names = body.value("domain_names", json::array());
  const auto expires = std::chrono::system_clock::now() + std::chrono::hours(24 * 90);
  return json{{"provider", body["provider"]},
              {"nice_name", body.value("nice_name", Joined(names))},
              {"domain_names", names},
              // A custom certificate has no expiry until its files come.
              {"expires_on", custom ? "" : Timestamp(expires)},
              {"meta", body.value("meta", json::object())}};
}

}  // namespace

void AddCertificateRoutes(Server& server) {
  const std::string base = "/api/nginx/certificates";
  const std::string one = base + R"(/(\d+))";
  auto hooks = std::make_shared<Hooks>();
  auto& http = server.Http();
  auto& store = server.Area("certificates");

  auto withCertificate = [&store](auto f) { return WithStored(store, std::move(f)); };

  http.Get(base, [&store, hooks](const httplib::Request&, httplib::Response& res) {
    json list = json::array();
    for (json& cert : store.List()) list.push_back(hooks->Shown(std::move(cert)));
    Server::Reply(res, 200, list);
  });

  // Each creation waits the configured delay first and is recorded with its
  // start and end, whatever its outcome.
  http.Post(base, [&server, &store, hooks](const httplib::Request& req, httplib::Response& res) {
    json creation{{"started", hooks->Now()}};
    std::this_thread::sleep_for(hooks->Delay());
    if (auto body = Server::Body(req, res)) {
      creation["provider"] = body->is_object() ? body->value("provider", json()) : json();
      if (auto problem = Problem(*body, hooks->DnsSettingsRequired())) {
        Server::Fail(res, 400, *problem);
      } else {
        const json cert = store.Create(NewCertificate(std::move(*body)), *server.UserOf(req));
        creation["id"] = cert["id"];
        Server::Reply(res, 201, hooks->Shown(cert));
      }
    }
    creation["status"] = res.status;
    creation["finished"] = hooks->Now();
    hooks->Record(std::move(creation));
  });

  http.Get(one, withCertificate([hooks](std::int64_t, const json& cert, const httplib::Request&,
                                        httplib::Response& res) { Server::Reply(res, 200, hooks->Shown(cert)); }));

  http.Delete(one, withCertificate([&store](std::int64_t id, const json&, const httplib::Request&,
                                            httplib::Response& res) { Server::Reply(res, 200, store.Delete(id)); }));

  http.Post(base + "/validate", [](const httplib::Request& req, httplib::Response& res) {
    const auto files = CheckedFiles(req, res);
    if (!files) return;
    Server::Reply(res, 200,
                  json{{"certificate",
                        {{"cn", files->cn},
                         {"issuer", files->issuer},
                         {"dates", {{"from", Seconds(files->from)}, {"to", Seconds(files->to)}}}}},
                       {"certificate_key", true}});
  });

  // The files go into the meta; the domain names and the expiry are the
  // certificate's own.
  http.Post(
      one + "/upload",
      withCertificate([&store](std::int64_t id, const json& cert, const httplib::Request& req, httplib::Response& res) {
        if (cert["provider"] != "other") {
          Server::Fail(res, 400, "Only custom certificates take uploaded files");
          return;
        }
        const auto files = CheckedFiles(req, res);
        if (!files) return;
        json meta = cert["meta"];
        json reply{{"certificate", files->certificate}, {"certificate_key", files->key}};
        meta["certificate"] = files->certificate;
        meta["certificate_key"] = files->key;
        if (files->intermediate)
          reply["intermediate_certificate"] = meta["intermediate_certificate"] = *files->intermediate;
        store.Update(id, json{{"meta", meta}, {"domain_names", files->domains}, {"expires_on", Timestamp(files->to)}});
        Server::Reply(res, 200, reply);
      }));

  http.Post(one + "/renew", withCertificate([&store, hooks](std::int64_t id, const json& cert, const httplib::Request&,
                                                            httplib::Response& res) {
              if (cert["provider"] != "letsencrypt") {
                Server::Fail(res, 400, "Only Let's Encrypt certificates can be renewed");
                return;
              }
              const auto expires = std::chrono::system_clock::now() + std::chrono::hours(24 * 90);
              if (auto renewed = store.Update(id, json{{"expires_on", Timestamp(expires)}})) {
                Server::Reply(res, 200, hooks->Shown(*renewed));
              } else {
                Server::Fail(res, 404, "Not Found");
              }
            }));

  // {"delay_ms": 250, "hide": ["certificate_key"], "crlf": true,
  //  "dns_settings_required": false}, each optional: every later creation
  // first waits delay_ms; replies leave the hidden meta members out and give
  // the certificate and key texts with CRLF line ends; a DNS challenge
  // without a DNS provider or credentials is taken (by default it is
  // refused).
  http.Post("/__test/certificates", [hooks](const httplib::Request& req, httplib::Response& res) {
    const auto body = Server::Body(req, res);
    if (!body) return;
    try {
      hooks->Configure(*body);
    } catch (const json::exception& e) {
      Server::Fail(res, 400, e.what());
      return;
    }
    Server::Reply(res, 200, true);
  });

  // Every creation so far, in the order they ended: {"started", "finished"}
  // in microseconds on the server's steady clock, "status", "provider", and
  // "id" when one was made.
  http.Get("/__test/certificates/creations",
           [hooks](const httplib::Request&, httplib::Response& res) { Server::Reply(res, 200, hooks->Creations()); });
}

}  // namespace testserver
