// The transport under the real terraform: replies lost after the server did
// the work, a server whose certificate a private authority signed, and
// redirects of creates, updates, deletes and the token request.
#include <algorithm>
#include <cctype>

#include "tests/provider/server_fixture.h"
#include "tests/testserver/tls_front.h"

namespace acceptance {
namespace {

std::string HostText(int port) {
  return "resource \"quorvane_proxy_host\" \"h\" {\n"
         "  domain_names   = [\"a.example\"]\n"
         "  forward_scheme = \"http\"\n"
         "  forward_host   = \"backend\"\n"
         "  forward_port   = " +
         std::to_string(port) + "\n  enabled        = false\n}\n";
}

// A way to lose the reply of a request that the server executed, and the
// error that the user then reads.
struct Lost {
  json fault;  // how the test server replies instead (see /__test/fail)
  std::string error;
};

// `ok` is the status of the operation's own reply, which the invalid body keeps.
std::vector<Lost> LostReplies(int ok) {
  return {
      {{{"reply", "drop"}}, "\": Empty reply from server"},
      {{{"reply", "truncate"}}, "\": transfer closed with "},
      {{{"status", 500}}, "got error: 500 Internal Server Error"},
      {{{"status", ok}, {"body", "{\"id\": 1,"}}, "got error: unexpected end of JSON input"},
  };
}

// Proxy hosts over a transport that loses replies.
class HostTransport : public ServerAcceptance {
 protected:
  json Hosts() { return Call("GET", "/api/nginx/proxy-hosts"); }
  json Host(const json& id) { return Call("GET", "/api/nginx/proxy-hosts/" + id.dump()); }
};

class LostReply : public HostTransport {
 protected:
  // The next request of the method to the path is executed, and then its
  // reply is lost as `how` says.
  void PlantAfter(const std::string& method, const std::string& path, const Lost& how) {
    json fault = how.fault;
    fault["method"] = method;
    fault["path"] = path;
    fault["execute"] = true;
    PlantFault(fault);
  }
};

// The server holds the host but the provider never learnt its id: the apply
// says so, and the create is not sent a second time, so there is exactly one
// such host per failed apply.
TEST_F(LostReply, CreateIsReportedAndNotRepeated) {
  Config(HostText(8080));
  size_t made = 0;
  for (const Lost& lost : LostReplies(201)) {
    PlantAfter("POST", "/api/nginx/proxy-hosts", lost);
    const std::string err = Fails({"apply", "-auto-approve"});
    EXPECT_NE(err.find("Unable to create proxy host, got error: "), std::string::npos) << err;
    EXPECT_NE(err.find(lost.error), std::string::npos) << lost.error << "\n" << err;
    EXPECT_EQ(Hosts().size(), ++made) << lost.fault;
    EXPECT_TRUE(StateOf("quorvane_proxy_host.h").is_null()) << lost.fault;
  }
  Apply();
  EXPECT_EQ(Hosts().size(), made + 1);
  PlansClean();
}

// An update or delete whose reply is lost fails; the state still tracks the
// host, and the next run finds the server's version of it.
TEST_F(LostReply, UpdateAndDeleteKeepTheHostTracked) {
  int port = 8080;
  Config(HostText(port));
  Apply();
  const json id = StateOf("quorvane_proxy_host.h")["id"];
  const std::string path = "/api/nginx/proxy-hosts/" + id.dump();
  for (const Lost& lost : LostReplies(200)) {
    Config(HostText(++port));
    PlantAfter("PUT", path, lost);
    const std::string err = Fails({"apply", "-auto-approve"});
    EXPECT_NE(err.find("Unable to update proxy host, got error: "), std::string::npos) << err;
    EXPECT_NE(err.find(lost.error), std::string::npos) << lost.error << "\n" << err;
    EXPECT_EQ(Host(id)["forward_port"], port) << "the server did the update";
    EXPECT_EQ(StateOf("quorvane_proxy_host.h")["id"], id) << lost.fault;
    PlansClean();
  }

  PlantAfter("DELETE", path, LostReplies(200).front());
  const std::string err = Fails({"destroy", "-auto-approve"});
  EXPECT_NE(err.find("Unable to delete proxy host, got error: Delete "), std::string::npos) << err;
  EXPECT_NE(err.find("\": Empty reply from server"), std::string::npos) << err;
  EXPECT_TRUE(Hosts().empty()) << "the server did the delete";
  EXPECT_EQ(StateOf("quorvane_proxy_host.h")["id"], id);
  Tf({"destroy", "-auto-approve"});
  EXPECT_TRUE(StateOf("quorvane_proxy_host.h").is_null());
}

// A read whose connection dies is sent again, and the run does not notice.
TEST_F(LostReply, ReadsAreSentAgain) {
  Config(HostText(8080));
  Apply();
  const json id = StateOf("quorvane_proxy_host.h")["id"];
  PlantAfter("GET", "/api/nginx/proxy-hosts/" + id.dump(), LostReplies(200).front());
  PlansClean();
  EXPECT_EQ(Host(id)["id"], id) << "the plan's read used the fault up";
}

// HTTPS with a certificate from an authority made here: refused as
// unverified until SSL_CERT_FILE names the authority, or SSL_CERT_DIR a
// directory that holds it.
TEST_F(HostTransport, PrivateAuthorityIsTrustedThroughSSLCertFileOrDir) {
  const testsupport::TempDir dir, authorities;
  const auto certs = testsupport::MakeTestCertificates(dir);
  std::filesystem::copy_file(certs.authority, authorities.Path() / "company-authority.crt");
  const testsupport::TlsFront front(certs, server.Port());
  Config(HostText(8080), front.URL());
  ws.Env().Unset("SSL_CERT_FILE").Unset("SSL_CERT_DIR");
  const std::string err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Failed to authenticate with the Quorvane API"), std::string::npos) << err;
  EXPECT_NE(err.find("SSL certificate problem: unable to get local issuer certificate"), std::string::npos) << err;
  EXPECT_TRUE(Hosts().empty());

  ws.Env().Set("SSL_CERT_FILE", certs.authority.string());
  Apply();
  ASSERT_EQ(Hosts().size(), 1U);
  PlansClean();

  Config(HostText(8081), front.URL());
  ws.Env().Unset("SSL_CERT_FILE").Set("SSL_CERT_DIR", authorities.Path().string());
  Apply();
  ASSERT_EQ(Hosts().size(), 1U);
  EXPECT_EQ(Hosts()[0]["forward_port"], 8081);
  PlansClean();
}

// The error of a create, update or delete that was answered `status` and not
// followed: as a GET without its body it would not be carried out at the
// target.
std::string MovedRequestRefused(const std::string& method, const std::string& url, int status) {
  std::string op = method;
  std::transform(op.begin() + 1, op.end(), op.begin() + 1, [](unsigned char c) { return std::tolower(c); });
  const std::string text = status == 301 ? "301 Moved Permanently" : "302 Found";
  return op + " \"" + url + "\": redirect to \"" + url + "\" refused: " + text + " would send the " + method +
         " again as a GET" + (method == "DELETE" ? "" : " without its body");
}

// An update redirected. 303 See Other, once the server has carried it out,
// is followed by a read of the place named, and the update is done. 301 and
// 302 fail the update with an error that names the redirect: the server did
// not carry it out, the state keeps the prior port and the next plan still
// shows the change. In no case is the update sent again.
TEST_F(HostTransport, RedirectedUpdates) {
  struct Case {
    int status;
    bool executed;  // by the server, before it redirected
  };
  int held = 8080;  // the port that the server holds
  Config(HostText(held));
  Apply();
  const json id = StateOf("quorvane_proxy_host.h")["id"];
  const std::string path = "/api/nginx/proxy-hosts/" + id.dump();
  for (const Case& k : {Case{303, true}, Case{301, false}, Case{302, false}}) {
    const std::string what = std::to_string(k.status);
    Config(HostText(held + 1));
    PlantRedirect("PUT", path, k.status, path, k.executed);
    Seen();
    if (k.executed) {
      Apply();
      EXPECT_EQ(Seen(path), (std::vector<std::string>{"GET " + path, "PUT " + path, "GET " + path})) << what;
      ++held;
    } else {
      const std::string err = Fails({"apply", "-auto-approve"});
      EXPECT_NE(err.find("Unable to update proxy host, got error: " +
                         MovedRequestRefused("PUT", server.URL() + path, k.status)),
                std::string::npos)
          << err;
      EXPECT_EQ(Seen(path), (std::vector<std::string>{"GET " + path, "PUT " + path})) << what;
    }
    EXPECT_EQ(Host(id)["forward_port"], held) << what;
    EXPECT_EQ(StateOf("quorvane_proxy_host.h")["forward_port"], held) << what;
    Tf({"plan", "-detailed-exitcode"}, k.executed ? 0 : 2);
  }
}

// A create or delete answered 301 or 302 fails with the error that names the
// redirect, and nothing follows it: the create records nothing, the delete
// leaves the host on the server and in the state.
TEST_F(HostTransport, CreateAndDeleteAnsweredMovedOrFoundFail) {
  const std::string hosts = "/api/nginx/proxy-hosts";
  Config(HostText(8080));
  for (const int status : {301, 302}) {
    PlantRedirect("POST", hosts, status, hosts);
    Seen();
    const std::string err = Fails({"apply", "-auto-approve"});
    EXPECT_NE(err.find("Unable to create proxy host, got error: " +
                       MovedRequestRefused("POST", server.URL() + hosts, status)),
              std::string::npos)
        << err;
    EXPECT_EQ(Seen(hosts), std::vector<std::string>{"POST " + hosts}) << status;
    EXPECT_TRUE(Hosts().empty()) << status;
    EXPECT_TRUE(StateOf("quorvane_proxy_host.h").is_null()) << status;
  }

  Apply();
  const json id = StateOf("quorvane_proxy_host.h")["id"];
  const std::string path = hosts + "/" + id.dump();
  for (const int status : {301, 302}) {
    PlantRedirect("DELETE", path, status, path);
    Seen();
    const std::string err = Fails({"destroy", "-auto-approve"});
    EXPECT_NE(err.find("Unable to delete proxy host, got error: " +
                       MovedRequestRefused("DELETE", server.URL() + path, status)),
              std::string::npos)
        << err;
    EXPECT_EQ(Seen(path), (std::vector<std::string>{"GET " + path, "DELETE " + path})) << status;
    EXPECT_EQ(Host(id)["id"], id) << status;
    EXPECT_EQ(StateOf("quorvane_proxy_host.h")["id"], id) << status;
  }
}

// The token request redirected: credentials reach no other origin, not even
// a server that would accept them, and never go back from https to http; a
// redirect within the origin, or up to https on the same host, is followed.
TEST_F(HostTransport, TokenRequestFollowsRedirectsOnlyWithinItsOrigin) {
  const testsupport::LocalQuorvane elsewhere;  // knows the same user
  const std::string data = "data \"quorvane_version\" \"v\" {}\n";
  Config(data);
  const std::string target = elsewhere.URL() + "/api/tokens";
  for (const int status : {307, 308}) {
    PlantRedirect("POST", "/api/tokens", status, target);
    const std::string err = Fails({"plan"});
    EXPECT_NE(err.find("Failed to authenticate with the Quorvane API"), std::string::npos) << err;
    EXPECT_NE(err.find("Post \"" + server.URL() + "/api/tokens\": redirect to \"" + target +
                       "\" refused: it leaves \"" + server.URL() + "\""),
              std::string::npos)
        << err;
  }
  EXPECT_EQ(elsewhere.ReadStats().requests, 0U) << "the other server got a request";

  const auto tokenRequests = [this] {
    const json seen = Requests();
    return std::count(seen.begin(), seen.end(), "POST /api/tokens");
  };
  auto before = tokenRequests();
  PlantRedirect("POST", "/api/tokens", 307, "/api/tokens");
  Tf({"plan"});
  EXPECT_EQ(tokenRequests() - before, 2) << "the token request, then again where the redirect pointed";

  const testsupport::TempDir dir;
  const auto certs = testsupport::MakeTestCertificates(dir);
  const testsupport::TlsFront tls(certs, server.Port());
  ws.Env().Set("SSL_CERT_FILE", certs.authority.string());
  before = tokenRequests();
  PlantRedirect("POST", "/api/tokens", 308, tls.URL() + "/api/tokens");
  Tf({"plan"});
  EXPECT_EQ(tokenRequests() - before, 2) << "the token request, then again through the https front";

  Config(data, tls.URL());
  PlantRedirect("POST", "/api/tokens", 307, server.URL() + "/api/tokens");
  const std::string err = Fails({"plan"});
  EXPECT_NE(err.find("Post \"" + tls.URL() + "/api/tokens\": redirect to \"" + server.URL() +
                     "/api/tokens\" refused: from https to http"),
            std::string::npos)
      << err;
}

}  // namespace
}  // namespace acceptance
