// The operations of the host areas (proxy, 404 and redirection hosts, and
// streams): their requests, checks and error models against chosen replies,
// and the whole lifecycle of proxy and 404 hosts against the test server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>

#include "quorvane/client.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "tests/quorvane/capture.h"
#include "tests/quorvane/live.h"
#include "tests/quorvane/operation_cases.h"
#include "tests/testserver/harness.h"

namespace {

using namespace quorvane;
using quorvane_test::Area;
using quorvane_test::CaptureServer;
using quorvane_test::ClientAt;
using quorvane_test::HeaderValue;
using quorvane_test::OperationCase;
using quorvane_test::Parse;
using quorvane_test::TakesId;
using Names = std::vector<std::string>;

// The Area holds what the rows share, and each row adds its request type, method and path after
// /api, with the name and value of the body where one is required. The paths are written for the
// id 7. Every area has seven rows, five of them with an id; the count of passing ids further down
// depends on this.
std::vector<OperationCase> ProxyHostOperations() {
  const Area<ProxyHostsAPIService> a{&APIClient::ProxyHostsAPI, "ProxyHostsAPIService", "hostID"};
  return {
      a.Case<ApiCreateProxyHostRequest>("POST", "/nginx/proxy-hosts", "createProxyHostRequest",
                                        *NewCreateProxyHostRequest(Names{"a.example"}, "http", "h", 80)),
      a.Case<ApiDeleteProxyHostRequest>("DELETE", "/nginx/proxy-hosts/7"),
      a.Case<ApiDisableProxyHostRequest>("POST", "/nginx/proxy-hosts/7/disable"),
      a.Case<ApiEnableProxyHostRequest>("POST", "/nginx/proxy-hosts/7/enable"),
      a.Case<ApiGetProxyHostRequest>("GET", "/nginx/proxy-hosts/7"),
      a.Case<ApiGetProxyHostsRequest>("GET", "/nginx/proxy-hosts"),
      a.Case<ApiUpdateProxyHostRequest>("PUT", "/nginx/proxy-hosts/7", "updateProxyHostRequest",
                                        *NewUpdateProxyHostRequest()),
  };
}

// The names are mixed here: the service and the create request speak of 404 hosts, while the paths
// and the other requests speak of dead hosts.
std::vector<OperationCase> DeadHostOperations() {
  const Area<Class404HostsAPIService> a{&APIClient::Class404HostsAPI, "Class404HostsAPIService", "hostID"};
  return {
      a.Case<ApiCreate404HostRequest>("POST", "/nginx/dead-hosts", "create404HostRequest",
                                      *NewCreate404HostRequest(Names{"a.example"})),
      a.Case<ApiDeleteDeadHostRequest>("DELETE", "/nginx/dead-hosts/7"),
      a.Case<ApiDisableDeadHostRequest>("POST", "/nginx/dead-hosts/7/disable"),
      a.Case<ApiEnableDeadHostRequest>("POST", "/nginx/dead-hosts/7/enable"),
      a.Case<ApiGetDeadHostRequest>("GET", "/nginx/dead-hosts/7"),
      a.Case<ApiGetDeadHostsRequest>("GET", "/nginx/dead-hosts"),
      a.Case<ApiUpdateDeadHostRequest>("PUT", "/nginx/dead-hosts/7", "updateDeadHostRequest",
                                       *NewUpdateDeadHostRequest()),
  };
}

// Creating needs four values up front, but the update request is built from none, so an update
// with nothing set still counts as a body that was given.
std::vector<OperationCase> RedirectionHostOperations() {
  const Area<RedirectionHostsAPIService> a{&APIClient::RedirectionHostsAPI, "RedirectionHostsAPIService", "hostID"};
  return {
      a.Case<ApiCreateRedirectionHostRequest>("POST", "/nginx/redirection-hosts", "createRedirectionHostRequest",
                                              *NewCreateRedirectionHostRequest(Names{"a.example"}, 301, "https",
                                                                               "b.example")),
      a.Case<ApiDeleteRedirectionHostRequest>("DELETE", "/nginx/redirection-hosts/7"),
      a.Case<ApiDisableRedirectionHostRequest>("POST", "/nginx/redirection-hosts/7/disable"),
      a.Case<ApiEnableRedirectionHostRequest>("POST", "/nginx/redirection-hosts/7/enable"),
      a.Case<ApiGetRedirectionHostRequest>("GET", "/nginx/redirection-hosts/7"),
      a.Case<ApiGetRedirectionHostsRequest>("GET", "/nginx/redirection-hosts"),
      a.Case<ApiUpdateRedirectionHostRequest>("PUT", "/nginx/redirection-hosts/7", "updateRedirectionHostRequest",
                                              *NewUpdateRedirectionHostRequest()),
  };
}

// Streams name their id "streamID" where the other three areas use "hostID", so the Area here
// can't simply be copied from them.
std::vector<OperationCase> StreamOperations() {
  const Area<StreamsAPIService> a{&APIClient::StreamsAPI, "StreamsAPIService", "streamID"};
  // The forwarding host is a record of its own with the text in its String member, not a plain
  // string like the host "h" of the proxy host above.
  GetStreams200ResponseInnerForwardingHost backend;
  backend.String = "backend";
  return {
      a.Case<ApiCreateStreamRequest>("POST", "/nginx/streams", "createStreamRequest",
                                     *NewCreateStreamRequest(8080, backend, 80)),
      a.Case<ApiDeleteStreamRequest>("DELETE", "/nginx/streams/7"),
      a.Case<ApiDisableStreamRequest>("POST", "/nginx/streams/7/disable"),
      a.Case<ApiEnableStreamRequest>("POST", "/nginx/streams/7/enable"),
      a.Case<ApiGetStreamRequest>("GET", "/nginx/streams/7"),
      a.Case<ApiGetStreamsRequest>("GET", "/nginx/streams"),
      a.Case<ApiUpdateStreamRequest>("PUT", "/nginx/streams/7", "updateStreamRequest", *NewUpdateStreamRequest()),
  };
}

// Joins the four areas into one list of 28 cases, built anew on each call, so no test can disturb
// the cases of another.
std::vector<OperationCase> AllOperations() {
  std::vector<OperationCase> all;
  // The loop takes each area by value because the elements of a braced list are const; moving the
  // cases out below needs a copy that may be changed.
  for (auto area : {ProxyHostOperations(), DeadHostOperations(), RedirectionHostOperations(), StreamOperations()}) {
    for (auto& op : area) all.push_back(std::move(op));
  }
  return all;
}

// Creation is a POST without an id and an update is a PUT with one, so a POST with an id leaves
// just enable and disable. Another POST on a single host, such as a renewal, would be counted
// wrongly and need a different test.
bool TogglesHost(const OperationCase& op) { return op.method == "POST" && TakesId(op); }

// The comparison itself is shared with other areas; this file contributes only the table, so a new
// operation is covered by adding its row.
TEST(HostOperations, RequestsOfEveryOperation) { quorvane_test::ExpectRequests(AllOperations()); }

TEST(HostOperations, KeysNameTheirOwnServers) { quorvane_test::ExpectOwnServers(AllOperations()); }

TEST(HostOperations, ChecksOfIdsAndBodiesSendNothing) {
  // One passing id for each of the five operations on one host, in each of
  // the four areas.
  EXPECT_EQ(quorvane_test::ExpectChecks(AllOperations()), 20U);
}

// Only enable and disable decode the error model of a 400 reply.
TEST(HostOperations, TheErrorModelOf400) {
  // One fixed reply answers all 28 operations, so any difference in the errors comes from the
  // client and not from the server.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 400 Bad Request",
                                           R"({"error":{"code":400,"message":"already"}})"));
  const auto c = ClientAt(server.URL() + "/api");
  for (const auto& op : AllOperations()) {
    const error e = op.run(*c, 7, true);
    EXPECT_EQ(e.Error(), "400 Bad Request") << op.name;
    const auto* g = e.As<GenericOpenAPIError>();
    ASSERT_NE(g, nullptr) << op.name;
    EXPECT_EQ(g->Body(), R"({"error":{"code":400,"message":"already"}})") << op.name;
    // These operations still report the status and keep the raw body, as checked just above; only
    // the decoded model is absent.
    if (!TogglesHost(op)) {
      EXPECT_FALSE(g->Model().has_value()) << op.name;
      continue;
    }
    const auto* model = std::any_cast<CreateCertificate400Response>(&g->Model());
    ASSERT_NE(model, nullptr) << op.name;
    EXPECT_EQ(model->GetError().GetCode(), 400) << op.name;
    EXPECT_EQ(model->GetError().GetMessage(), "already") << op.name;
  }

  // An empty `text` means that the message is not compared as a whole but searched for "invalid
  // character"; `model` says whether the error should carry a decoded value.
  struct Reply {
    std::string raw, text;
    bool model;
  };
  // A body that can't be decoded replaces the status as the message, be it broken JSON or a type
  // other than the expected one. An empty body keeps the status and still yields a model, with
  // nothing read into it. At 404 no decoding is tried, although "{}" would decode.
  for (const Reply& k : {
           Reply{CaptureServer::JSON("HTTP/1.1 400 Bad Request", "{not json"), "", false},
           Reply{CaptureServer::Reply("HTTP/1.1 400 Bad Request", {{"Content-Type", "text/html"}}, "<p>no</p>"),
                 "undefined response type", false},
           Reply{CaptureServer::Reply("HTTP/1.1 400 Bad Request"), "400 Bad Request", true},
           Reply{CaptureServer::JSON("HTTP/1.1 404 Not Found", "{}"), "404 Not Found", false},
       }) {
    CaptureServer s(k.raw);
    const auto sc = ClientAt(s.URL() + "/api");
    // Disabling stands for both toggling operations here, as they are the ones that decode a 400
    // reply.
    const error e = sc->ProxyHostsAPI.DisableProxyHost(Context::Background(), 3).Execute().err;
    if (k.text.empty()) {
      EXPECT_NE(e.Error().find("invalid character"), std::string::npos) << e.Error();
    } else {
      EXPECT_EQ(e.Error(), k.text);
    }
    // A failure to decode is still reported as this type, so callers need only one way to reach
    // the body.
    ASSERT_NE(e.As<GenericOpenAPIError>(), nullptr);
    EXPECT_EQ(e.As<GenericOpenAPIError>()->Model().has_value(), k.model) << k.raw;
  }
}

TEST(HostOperations, BooleanAndEmptyReplies) {
  // An empty `error` stands for success, since an unset error has an empty text.
  struct Case {
    std::string raw;
    bool result;
    std::string error;
  };
  // The last case has a good status but the wrong kind of value: the object can't become a
  // boolean, so the result stays false and the error tells why. An empty body also gives false,
  // but without an error.
  for (const Case& k : {
           Case{CaptureServer::JSON("HTTP/1.1 200 OK", "true"), true, ""},
           Case{CaptureServer::Reply("HTTP/1.1 200 OK"), false, ""},
           Case{CaptureServer::JSON("HTTP/1.1 200 OK", "{}"), false,
                "json: cannot unmarshal object into value of type bool"},
       }) {
    CaptureServer server(k.raw);
    const auto c = ClientAt(server.URL() + "/api");
    auto [deleted, resp, err] = c->ProxyHostsAPI.DeleteProxyHost(Context::Background(), 2).Execute();
    EXPECT_EQ(deleted, k.result) << k.raw;
    EXPECT_EQ(err.Error(), k.error) << k.raw;
  }

  // An operation that returns a record treats an empty reply much as the boolean ones do: no
  // error, but also no host, so a caller must test the result before using it.
  CaptureServer empty(CaptureServer::Reply("HTTP/1.1 204 No Content"));
  const auto c = ClientAt(empty.URL() + "/api");
  auto [host, resp,
        err] = c->ProxyHostsAPI.UpdateProxyHost(Context::Background(), 2).UpdateProxyHostRequest({}).Execute();
  EXPECT_FALSE(err);
  EXPECT_FALSE(host);
  EXPECT_EQ(resp->StatusCode, 204);
}

// Only the reads of hosts take expansions.
using quorvane_test::Expandable;
// These are checked by the compiler, so adding or losing Expand on one of the requests breaks the
// build and not a test run.
static_assert(Expandable<ApiGetProxyHostRequest> && Expandable<ApiGetProxyHostsRequest> &&
              Expandable<ApiGetDeadHostRequest> && Expandable<ApiGetDeadHostsRequest>);
// This is a sample of creation, deletion, enabling and updating; a setter on any of the four would
// compile silently at its callers if it were not ruled out here.
static_assert(!Expandable<ApiCreateProxyHostRequest> && !Expandable<ApiDeleteProxyHostRequest> &&
              !Expandable<ApiEnableDeadHostRequest> && !Expandable<ApiUpdateDeadHostRequest>);

TEST(HostOperations, ExpandIsOneQueryValue) {
  // An empty list decodes for both kinds of host that are read below.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "[]"));
  const auto c = ClientAt(server.URL() + "/api");
  const auto ctx = Context::Background();
  EXPECT_FALSE(c->ProxyHostsAPI.GetProxyHosts(ctx).Expand("owner,certificate").Execute().err);
  // An expansion set to nothing is still sent, as "expand=", while one never set leaves the query
  // out altogether; the third request shows the latter.
  EXPECT_FALSE(c->ProxyHostsAPI.GetProxyHosts(ctx).Expand("").Execute().err);
  EXPECT_FALSE(c->Class404HostsAPI.GetDeadHosts(ctx).Execute().err);
  // Both names travel in a single parameter, so their comma is escaped as %2C and the parameter is
  // not repeated.
  EXPECT_EQ(Parse(server.Requests().at(0)).line, "GET /api/nginx/proxy-hosts?expand=owner%2Ccertificate HTTP/1.1");
  EXPECT_EQ(Parse(server.Requests().at(1)).line, "GET /api/nginx/proxy-hosts?expand= HTTP/1.1");
  EXPECT_EQ(Parse(server.Requests().at(2)).line, "GET /api/nginx/dead-hosts HTTP/1.1");
}

using HostLifecycle = quorvane_test::ServerClient;

// Takes one host through creation, expansion, partial update, toggling, listing and deletion. Each
// step relies on the state left by the one before, so steps can't be moved freely.
TEST_F(HostLifecycle, ProxyHosts) {
  auto& api = c->ProxyHostsAPI;
  // The names are deliberately out of alphabetical order, so the check on the created host would
  // notice if they were sorted on the way.
  auto body = NewCreateProxyHostRequest(Names{"b.example", "a.example"}, "http", "backend", 8080);
  auto location = NewGetProxyHosts200ResponseInnerLocationsInner("/api", "https", "api-backend", 8443);
  location->SetAdvancedConfig("");
  body->SetLocations(std::vector{*location});
  body->SetMeta(Object{});
  auto [created, cresp, cerr] = api.CreateProxyHost(auth).CreateProxyHostRequest(*body).Execute();
  ASSERT_FALSE(cerr) << cerr.Error();
  EXPECT_EQ(cresp->StatusCode, 201);
  EXPECT_GE(created->GetId(), 1);
  EXPECT_EQ(created->GetOwnerUserId(), 1);
  EXPECT_FALSE(created->GetEnabled()) << "the test server creates hosts disabled";
  EXPECT_EQ(created->GetDomainNames(), (std::vector<std::string>{"b.example", "a.example"}));
  // The test stops here on a wrong size, because the next line takes the first location without
  // looking.
  ASSERT_EQ(created->GetLocations()->size(), 1U);
  EXPECT_EQ(created->GetLocations()->front().GetForwardPort(), 8443);
  // Nothing has changed the host yet, so both times must be the same.
  EXPECT_EQ(created->GetCreatedOn(), created->GetModifiedOn());
  const std::int64_t id = created->GetId();

  // All three expansions are asked for at once, but this host has only an owner. The other two are
  // not refused; they just come back without a value.
  auto [expanded, eresp, eerr] = api.GetProxyHost(auth, id).Expand("owner,certificate,access_list").Execute();
  ASSERT_FALSE(eerr) << eerr.Error();
  EXPECT_TRUE(expanded->HasOwner());
  // The owner is the first user in the server's configuration, in keeping with the owner id 1
  // above.
  EXPECT_EQ(expanded->GetOwner().GetEmail(), server.Config().users.front().first);
  EXPECT_FALSE(expanded->HasCertificate()) << "no certificate: the expansion is null";
  EXPECT_FALSE(expanded->HasAccessList());

  UpdateProxyHostRequest change;
  // Only the port is set, so only the port may change: it goes from 8080 to 9090 while the host
  // "backend" stays as it was created.
  change.SetForwardPort(9090);
  auto [updated, uresp, uerr] = api.UpdateProxyHost(auth, id).UpdateProxyHostRequest(change).Execute();
  ASSERT_FALSE(uerr) << uerr.Error();
  EXPECT_EQ(updated->GetForwardPort(), 9090);
  EXPECT_EQ(updated->GetForwardHost(), "backend");

  // Hosts start out disabled, so enabling has to come first. The first disable then succeeds and a
  // second one is refused with 400, because there is nothing left to change.
  EXPECT_TRUE(api.EnableProxyHost(auth, id).Execute().result);
  EXPECT_TRUE(api.DisableProxyHost(auth, id).Execute().result);
  const auto again = api.DisableProxyHost(auth, id).Execute();
  EXPECT_FALSE(again.result);
  EXPECT_EQ(again.err.Error(), "400 Bad Request");
  ASSERT_NE(again.err.As<GenericOpenAPIError>(), nullptr);
  // Here the model is decoded from the test server's own reply, not from a canned one as in the
  // error tests above.
  EXPECT_TRUE(again.err.As<GenericOpenAPIError>()->Model().has_value());
  // The refused call must not have touched the host, which is still disabled; it is enabled again
  // next so that the list can show the change.
  EXPECT_FALSE(api.GetProxyHost(auth, id).Execute().result->GetEnabled());
  EXPECT_TRUE(api.EnableProxyHost(auth, id).Execute().result);

  auto [list, lresp, lerr] = api.GetProxyHosts(auth).Execute();
  ASSERT_FALSE(lerr) << lerr.Error();
  ASSERT_EQ(list.size(), 1U);
  EXPECT_TRUE(list.front().GetEnabled());

  // Bad bodies are refused by the server.
  body->SetForwardPort(0);
  // The rest of this body was accepted when the host was created, so the port 0 is the only reason
  // for the refusal.
  EXPECT_EQ(api.CreateProxyHost(auth).CreateProxyHostRequest(*body).Execute().err.Error(), "400 Bad Request");

  EXPECT_TRUE(api.DeleteProxyHost(auth, id).Execute().result);
  // Each of these four calls worked on the same id earlier in the test, so the deletion alone
  // accounts for the 404. Enabling gives 404 here and not the 400 of a host already in that state.
  for (const error& gone : {api.GetProxyHost(auth, id).Execute().err, api.DeleteProxyHost(auth, id).Execute().err,
                            api.EnableProxyHost(auth, id).Execute().err,
                            api.UpdateProxyHost(auth, id).UpdateProxyHostRequest(change).Execute().err}) {
    EXPECT_EQ(gone.Error(), "404 Not Found");
  }
}

// Covers what differs for 404 hosts, above all their expansions, and then the same path of update,
// enabling and deletion.
TEST_F(HostLifecycle, DeadHosts) {
  auto& api = c->Class404HostsAPI;
  auto body = NewCreate404HostRequest(Names{"gone.example"});
  body->SetMeta(Object{});
  auto [created, cresp, cerr] = api.Create404Host(auth).Create404HostRequest(*body).Execute();
  ASSERT_FALSE(cerr) << cerr.Error();
  const std::int64_t id = created->GetId();
  EXPECT_FALSE(created->GetEnabled());

  // The record has no expansion members: the owner lands among the extras.
  auto [expanded, eresp, eerr] = api.GetDeadHost(auth, id).Expand("owner").Execute();
  ASSERT_FALSE(eerr) << eerr.Error();
  // The typed record has no HasOwner to ask, so the raw entry is looked up by its name.
  ASSERT_TRUE(expanded->AdditionalProperties.contains("owner"));
  // The proxy host above accepted this same expansion; for a 404 host the server refuses it
  // outright and does not answer with an empty value.
  EXPECT_EQ(api.GetDeadHost(auth, id).Expand("access_list").Execute().err.Error(), "400 Bad Request");

  UpdateDeadHostRequest change;
  change.SetSslForced(true);
  auto [updated, uresp, uerr] = api.UpdateDeadHost(auth, id).UpdateDeadHostRequest(change).Execute();
  ASSERT_FALSE(uerr) << uerr.Error();
  EXPECT_TRUE(updated->GetSslForced());
  // The update sent only the SSL setting, so the names from the creation must survive it.
  EXPECT_EQ(updated->GetDomainNames(), std::vector<std::string>{"gone.example"});

  EXPECT_TRUE(api.EnableDeadHost(auth, id).Execute().result);
  // Only one host was created, so the next id belongs to none, and the toggle must report 404.
  EXPECT_EQ(api.EnableDeadHost(auth, id + 1).Execute().err.Error(), "404 Not Found");
  EXPECT_EQ(api.GetDeadHosts(auth).Execute().result.size(), 1U);
  EXPECT_TRUE(api.DeleteDeadHost(auth, id).Execute().result);
  // After the last deletion the list is empty and still a success, not a 404.
  EXPECT_TRUE(api.GetDeadHosts(auth).Execute().result.empty());
}

}  // namespace
