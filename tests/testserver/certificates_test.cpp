// The test server's certificates: custom certificates validated and uploaded
// as multipart forms and checked with OpenSSL, Let's Encrypt creations
// checked by their body, and the hooks that delay, record and shape them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tests/testserver/harness.h"
#include "tests/testserver/key_pairs.h"

namespace {

using nlohmann::json;
using testsupport::LocalQuorvane;

using Pair = testsupport::KeyPair;
using testsupport::SelfSigned;

// A client of the server with a valid token.
class Api {
 public:
  // Logs in once and keeps the token in headers_, which each later request sends. The server must
  // already be listening, which the LocalQuorvane constructor ensures by waiting for its first
  // line.
  explicit Api(const LocalQuorvane& server) : client_("127.0.0.1", server.Port()) {
    // These are the credentials of the default user in LocalQuorvane::Options, so a server started
    // with other users would refuse this login.
    const auto res = client_.Post("/api/tokens", R"({"identity":"admin@example.com","secret":"test-password"})",
                                  "application/json");
    headers_ = {{"Authorization", "Bearer " + json::parse(res->body)["token"].get<std::string>()}};
  }

  httplib::Result Get(const std::string& path) { return client_.Get(path, headers_); }
  httplib::Result Delete(const std::string& path) { return client_.Delete(path, headers_); }
  httplib::Result Post(const std::string& path, const json& body) {
    return client_.Post(path, headers_, body.dump(), "application/json");
  }
  httplib::Result Form(const std::string& path, const httplib::MultipartFormDataItems& items) {
    return client_.Post(path, headers_, items);
  }

 private:
  httplib::Client client_;
  httplib::Headers headers_;
};

// The order matters: tests take element 0 for the certificate alone and element 1 for the key
// alone. Further parts, such as an intermediate, are appended by the caller.
httplib::MultipartFormDataItems Files(const std::string& certificate, const std::string& key) {
  return {{"certificate", certificate, "certificate.pem", "application/octet-stream"},
          {"certificate_key", key, "certificate_key.pem", "application/octet-stream"}};
}

// Parses a new value on each call, so a test may change its copy without affecting the bodies that
// others send or compare with.
json LetsencryptBody() {
  return json::parse(R"({"provider": "letsencrypt", "domain_names": ["a.example", "*.b.example"],
    "meta": {"letsencrypt_email": "ops@example.com", "letsencrypt_agree": true, "dns_challenge": true,
             "dns_provider": "cloud", "dns_provider_credentials": "token", "propagation_seconds": 30}})");
}

// Expects a 400 reply with the error object.
void ExpectRejected(const httplib::Result& res, const std::string& what) {
  // A fatal assertion returns from this helper only, not from the calling test. It keeps the lines
  // below from reading a result that holds no response.
  ASSERT_TRUE(res) << what;
  EXPECT_EQ(res->status, 400) << what;
  const auto body = json::parse(res->body, nullptr, false);
  EXPECT_EQ(body["error"]["code"], 400) << what;
  EXPECT_TRUE(body["error"]["message"].is_string()) << what;
}

TEST(TestServerCertificates, ValidatesAPairOfFiles) {
  LocalQuorvane server;
  Api api(server);
  const Pair pair = SelfSigned("web.example", "DNS:web.example", 30);
  const auto res = api.Form("/api/nginx/certificates/validate", Files(pair.certificate, pair.key));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const auto reply = json::parse(res->body);
  EXPECT_EQ(reply["certificate"]["cn"], "web.example");
  // A self-signed certificate has its own subject as issuer, hence the same name as in cn.
  EXPECT_EQ(reply["certificate"]["issuer"], "CN=web.example");
  const auto& dates = reply["certificate"]["dates"];
  // The dates are in seconds: 30 days are 30 * 86400 = 2592000, the span between the two validity
  // times that SelfSigned sets.
  EXPECT_EQ(dates["to"].get<std::int64_t>() - dates["from"].get<std::int64_t>(), 30 * 86400);
  EXPECT_EQ(reply["certificate_key"], true);

  auto withIntermediate = Files(pair.certificate, pair.key);
  // This certificate did not sign the pair's one, so a 200 here shows that the server accepts an
  // intermediate without requiring it to be the issuer.
  withIntermediate.push_back({"intermediate_certificate", SelfSigned("ca.example").certificate, "ca.pem", ""});
  EXPECT_EQ(api.Form("/api/nginx/certificates/validate", withIntermediate)->status, 200);
}

TEST(TestServerCertificates, RejectsFilesThatDoNotFit) {
  LocalQuorvane server;
  Api api(server);
  const Pair pair = SelfSigned("web.example");
  // SelfSigned generates a new key on each call, so this key cannot match the certificate in pair
  // although both are well formed.
  const Pair other = SelfSigned("other.example");
  auto badIntermediate = Files(pair.certificate, pair.key);
  badIntermediate.push_back({"intermediate_certificate", "not a certificate", "ca.pem", ""});
  struct Case {
    const char* what;
    httplib::MultipartFormDataItems items;
  };
  // Each case spoils one thing and keeps the rest valid, so that a 400 can be put down to that one
  // thing. The two cases that index into Files leave out a part altogether.
  for (const Case& k : {
           Case{"the key of another certificate", Files(pair.certificate, other.key)},
           Case{"a certificate that does not parse", Files("-----BEGIN CERTIFICATE-----\nAAAA\n", pair.key)},
           Case{"a key that does not parse", Files(pair.certificate, "garbage")},
           Case{"the certificate as key", Files(pair.certificate, pair.certificate)},
           Case{"no key", {Files(pair.certificate, pair.key)[0]}},
           Case{"no certificate", {Files(pair.certificate, pair.key)[1]}},
           Case{"an intermediate that does not parse", badIntermediate},
       }) {
    ExpectRejected(api.Form("/api/nginx/certificates/validate", k.items), k.what);
  }
  // A JSON body has no multipart parts, so this covers the request format rather than the content
  // of a file.
  ExpectRejected(api.Post("/api/nginx/certificates/validate", json::object()), "not a form");
}

TEST(TestServerCertificates, UploadGivesACustomCertificateItsFiles) {
  LocalQuorvane server;
  Api api(server);
  const auto created = api.Post("/api/nginx/certificates", json{{"provider", "other"}, {"nice_name", "web"}});
  ASSERT_EQ(created->status, 201) << created->body;
  const auto cert = json::parse(created->body);
  EXPECT_EQ(cert["provider"], "other");
  EXPECT_EQ(cert["nice_name"], "web");
  // A custom certificate starts without domains and without meta; the upload below fills both in.
  EXPECT_EQ(cert["domain_names"], json::array());
  EXPECT_EQ(cert["meta"], json::object());
  const std::string path = "/api/nginx/certificates/" + std::to_string(cert["id"].get<std::int64_t>());

  // Names two hosts and one IP address, so that the check of domain_names can tell DNS entries
  // from other kinds.
  const Pair pair = SelfSigned("web.example", "DNS:web.example,DNS:www.web.example,IP:127.0.0.1", 10);
  const auto uploaded = api.Form(path + "/upload", Files(pair.certificate, pair.key));
  ASSERT_EQ(uploaded->status, 200) << uploaded->body;
  // The reply has to return both PEM texts unchanged. The extra parentheses are needed because the
  // preprocessor would split the macro argument at the commas inside the braces.
  EXPECT_EQ(json::parse(uploaded->body), (json{{"certificate", pair.certificate}, {"certificate_key", pair.key}}));

  const auto read = json::parse(api.Get(path)->body);
  EXPECT_EQ(read["domain_names"], (json{"web.example", "www.web.example"}));
  EXPECT_EQ(read["meta"]["certificate"], pair.certificate);
  EXPECT_EQ(read["meta"]["certificate_key"], pair.key);
  // The expiry is the certificate's, ten days on, in the server's format.
  const std::string expires = read["expires_on"];
  // The literal serves only for its length of 24 characters, not for its date.
  EXPECT_EQ(expires.size(), std::string("2024-05-01T12:00:00.000Z").size());
  // Timestamps of fixed width with the largest unit first sort as text in time order, so comparing
  // the strings compares the times.
  EXPECT_GT(expires, read["created_on"].get<std::string>());

  // A rejected upload leaves the certificate as it was.
  ExpectRejected(api.Form(path + "/upload", Files(pair.certificate, SelfSigned("x").key)), "a foreign key");
  // Comparing the whole object with the earlier read catches a change to any member, not just to
  // the files.
  EXPECT_EQ(json::parse(api.Get(path)->body), read);

  // Without subject alternative names, the common name is the domain.
  const Pair plain = SelfSigned("plain.example");
  // A second upload into the same certificate replaces the first one's domains, so the two earlier
  // names must be gone.
  ASSERT_EQ(api.Form(path + "/upload", Files(plain.certificate, plain.key))->status, 200);
  EXPECT_EQ(json::parse(api.Get(path)->body)["domain_names"], json{"plain.example"});

  // The pair itself is valid, so the 404 comes from the id, which no certificate in this new
  // server has.
  EXPECT_EQ(api.Form("/api/nginx/certificates/99/upload", Files(pair.certificate, pair.key))->status, 404);
  const auto letsencrypt = json::parse(api.Post("/api/nginx/certificates", LetsencryptBody())->body);
  ExpectRejected(api.Form("/api/nginx/certificates/" + std::to_string(letsencrypt["id"].get<std::int64_t>()) +
                              "/upload",
                          Files(pair.certificate, pair.key)),
                 "an upload into a Let's Encrypt certificate");
}

TEST(TestServerCertificates, LetsencryptCreationStoresTheRequest) {
  LocalQuorvane server;
  Api api(server);
  const auto res = api.Post("/api/nginx/certificates", LetsencryptBody());
  ASSERT_EQ(res->status, 201) << res->body;
  const auto cert = json::parse(res->body);
  EXPECT_EQ(cert["provider"], "letsencrypt");
  // No nice_name was sent; the server derives it by joining the domain names with a comma and a
  // space.
  EXPECT_EQ(cert["nice_name"], "a.example, *.b.example");
  // Domains and meta come back exactly as requested, credentials included, as long as no hook
  // hides them.
  EXPECT_EQ(cert["domain_names"], LetsencryptBody()["domain_names"]);
  EXPECT_EQ(cert["meta"], LetsencryptBody()["meta"]);
  EXPECT_GT(cert["expires_on"].get<std::string>(), cert["created_on"].get<std::string>());
  // The server runs with its one default user, whose token made the request.
  EXPECT_EQ(cert["owner_user_id"], 1);
  const std::string path = "/api/nginx/certificates/" + std::to_string(cert["id"].get<std::int64_t>());
  // A later read must equal the creation reply member for member, so the reply shows what was
  // stored.
  EXPECT_EQ(json::parse(api.Get(path)->body), cert);

  // A default json value is null, so the request carries the text null as its body.
  const auto renewed = api.Post(path + "/renew", json());
  ASSERT_EQ(renewed->status, 200);
  // Equality is allowed because the renewal follows the creation at once and may yield the same
  // expiry.
  EXPECT_GE(json::parse(renewed->body)["expires_on"], cert["expires_on"]);

  const auto custom = json::parse(
      api.Post("/api/nginx/certificates", json{{"provider", "other"}, {"nice_name", "x"}})->body);
  ExpectRejected(api.Post("/api/nginx/certificates/" + std::to_string(custom["id"].get<std::int64_t>()) + "/renew",
                          json()),
                 "renewing a custom certificate");
  const auto list = json::parse(api.Get("/api/nginx/certificates")->body);
  // The two successful creations are listed in the order they were made; the refused renewal adds
  // nothing.
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(list[0]["provider"], "letsencrypt");
  EXPECT_EQ(list[1]["provider"], "other");

  // The reply is the bare JSON literal true. After it the id is unknown, both to a read and to a
  // second delete.
  EXPECT_EQ(api.Delete(path)->body, "true");
  EXPECT_EQ(api.Get(path)->status, 404);
  EXPECT_EQ(api.Delete(path)->status, 404);
}

TEST(TestServerCertificates, RejectsCreationBodiesThatDoNotFit) {
  LocalQuorvane server;
  Api api(server);
  struct Case {
    const char* what;
    std::string pointer;  // the member changed, as a JSON pointer
    json value;           // null: removed
  };
  // Each case changes one member of a body that is otherwise accepted, so the rejection can only
  // come from that member.
  for (const Case& k : {
           Case{"no domain names", "/domain_names", json::array()},
           Case{"a bad domain name", "/domain_names/0", "not a domain"},
           Case{"a domain name that is no string", "/domain_names/0", 5},
           Case{"no e-mail address", "/meta/letsencrypt_email", json()},
           Case{"an e-mail address without @", "/meta/letsencrypt_email", "ops"},
           Case{"no agreement", "/meta/letsencrypt_agree", json()},
           Case{"agreement refused", "/meta/letsencrypt_agree", false},
           Case{"no meta", "/meta", json()},
           Case{"the challenge without a provider", "/meta/dns_provider", json()},
           Case{"the challenge with an empty provider", "/meta/dns_provider", ""},
           Case{"the challenge without credentials", "/meta/dns_provider_credentials", ""},
           Case{"negative propagation", "/meta/propagation_seconds", -1},
           Case{"an unknown provider", "/provider", "acme"},
           Case{"an unknown member", "/owner", 1},
       }) {
    // Starting from a new body keeps the change of one case from leaking into the next.
    json body = LetsencryptBody();
    const json::json_pointer at(k.pointer);
    // Null marks removal, so a case cannot send a member whose value is JSON null.
    if (k.value.is_null()) {
      // For /meta/dns_provider the parent is /meta and the key dns_provider; for /meta the parent
      // is the whole body.
      body[at.parent_pointer()].erase(at.back());
    } else {
      // Assigning through the pointer also creates a missing member, which is how /owner gets
      // added; /domain_names/0 replaces the first entry and leaves the second.
      body[at] = k.value;
    }
    ExpectRejected(api.Post("/api/nginx/certificates", body), k.what);
  }
  ExpectRejected(api.Post("/api/nginx/certificates", json{{"provider", "other"}}), "a custom one without a name");

  // Without the challenge, its settings are not needed.
  json plain = LetsencryptBody();
  // Replaces the whole meta, so neither dns_provider nor the credentials are present while the
  // challenge is off.
  plain["meta"] = json{{"letsencrypt_email", "ops@example.com"}, {"letsencrypt_agree", true}, {"dns_challenge", false}};
  EXPECT_EQ(api.Post("/api/nginx/certificates", plain)->status, 201);
  // Only the body just above was accepted, so a count of one shows that no rejected body left an
  // entry behind.
  EXPECT_TRUE(json::parse(api.Get("/api/nginx/certificates")->body).size() == 1U) << "rejected bodies store nothing";
}

TEST(TestServerCertificates, HooksDelayAndRecordCreations) {
  LocalQuorvane server;
  Api api(server);
  // The delay must be set before the creations start. At 300 ms it is long enough for two requests
  // sent together to overlap.
  ASSERT_EQ(api.Post("/__test/certificates", json{{"delay_ms", 300}})->status, 200);
  // Two creations at once run side by side: a client that sends them
  // together shows in the record.
  auto create = [&server] { return Api(server).Post("/api/nginx/certificates", LetsencryptBody())->status; };
  // The async policy forces a thread for each call. The default policy may put the work off until
  // get(), which would run the creations one after the other.
  auto first = std::async(std::launch::async, create);
  auto second = std::async(std::launch::async, create);
  // Waiting for both replies before the next request makes sure that the failing creation comes
  // third in the record.
  EXPECT_EQ(first.get(), 201);
  EXPECT_EQ(second.get(), 201);
  ExpectRejected(api.Post("/api/nginx/certificates", json{{"provider", "letsencrypt"}}), "a failing creation");

  const auto creations = json::parse(api.Get("/__test/certificates/creations")->body);
  ASSERT_EQ(creations.size(), 3U);
  for (const json& c : creations) {
    // The times are in microseconds, so the delay of 300 ms is 300000. The rejected creation is
    // held to it as well.
    EXPECT_GE(c["finished"].get<std::int64_t>() - c["started"].get<std::int64_t>(), 300000) << c;
    EXPECT_EQ(c["provider"], "letsencrypt");
  }
  // Run one after the other, the second would start only after the first had finished, at least
  // 300000 later than the first start.
  EXPECT_LT(creations[1]["started"], creations[0]["finished"]) << "the two overlap";
  EXPECT_EQ(creations[2]["status"], 400);
  // A rejected creation is recorded with its status but gets no id, as nothing was stored.
  EXPECT_FALSE(creations[2].contains("id"));
  // Either thread may reach the server first, so the ids are compared as a set rather than by
  // position.
  std::set<std::int64_t> ids{creations[0]["id"].get<std::int64_t>(), creations[1]["id"].get<std::int64_t>()};
  EXPECT_EQ(ids, (std::set<std::int64_t>{1, 2}));
}

TEST(TestServerCertificates, HooksShapeWhatRepliesShowOfTheMeta) {
  LocalQuorvane server;
  Api api(server);
  const auto id = json::parse(
      api.Post("/api/nginx/certificates", json{{"provider", "other"}, {"nice_name", "web"}})->body)["id"];
  const std::string path = "/api/nginx/certificates/" + std::to_string(id.get<std::int64_t>());
  const Pair pair = SelfSigned("web.example");
  // The files are uploaded before the hooks are set, so the differences seen below come from how
  // replies are shaped, not from what was sent.
  ASSERT_EQ(api.Form(path + "/upload", Files(pair.certificate, pair.key))->status, 200);

  // From here on, replies leave out the two named meta members and show PEM texts with CRLF line
  // ends.
  ASSERT_EQ(api.Post("/__test/certificates",
                     json{{"hide", {"certificate_key", "dns_provider_credentials"}}, {"crlf", true}})
                ->status,
            200);
  const auto meta = json::parse(api.Get(path)->body)["meta"];
  EXPECT_FALSE(meta.contains("certificate_key"));
  const std::string text = meta["certificate"];
  EXPECT_NE(text, pair.certificate);
  // Two line ends in a row would mean that the conversion had added blank lines.
  EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
  std::string lf = text;
  // Removing each carriage return must give back the uploaded text, byte for byte.
  std::erase(lf, '\r');
  EXPECT_EQ(lf, pair.certificate) << "only the line ends differ";

  const auto letsencrypt = json::parse(api.Post("/api/nginx/certificates", LetsencryptBody())->body);
  // The reply to a creation is shaped too, not only later reads, while members that are not named
  // in hide stay visible.
  EXPECT_FALSE(letsencrypt["meta"].contains("dns_provider_credentials"));
  EXPECT_EQ(letsencrypt["meta"]["dns_provider"], "cloud");
  const auto list = json::parse(api.Get("/api/nginx/certificates")->body);
  // Entry 0 is the custom certificate, which was created first; the list must hide the same
  // members as a single read.
  EXPECT_FALSE(list[0]["meta"].contains("certificate_key"));

  // The hook endpoint answers a value of the wrong type with the same error object as the regular
  // ones.
  ExpectRejected(api.Post("/__test/certificates", json{{"delay_ms", "long"}}), "a delay that is no number");
}

// A DNS challenge without its provider or credentials is refused unless the
// hooks take it.
TEST(TestServerCertificates, HooksTakeADnsChallengeWithoutItsSettings) {
  LocalQuorvane server;
  Api api(server);
  json bare = LetsencryptBody();
  // The challenge itself stays switched on; only the settings it normally needs are taken away.
  bare["meta"].erase("dns_provider");
  bare["meta"].erase("dns_provider_credentials");
  ExpectRejected(api.Post("/api/nginx/certificates", bare), "a challenge without its settings");
  ASSERT_EQ(api.Post("/__test/certificates", json{{"dns_settings_required", false}})->status, 200);
  // The very body refused above is sent again, so the hook alone accounts for the different
  // outcome.
  const auto made = api.Post("/api/nginx/certificates", bare);
  ASSERT_EQ(made->status, 201);
  // The meta is stored as sent, without the absent settings being filled in.
  EXPECT_EQ(json::parse(made->body)["meta"], bare["meta"]);
}

}  // namespace
