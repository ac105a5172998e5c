// The operations of access lists and of the audit log: their requests,
// checks, the expansion and the replies they turn into results or errors.
#include <gtest/gtest.h>

#include "quorvane/client.h"
#include "tests/quorvane/capture.h"
#include "tests/quorvane/operation_cases.h"

namespace {

using namespace quorvane;
using quorvane_test::Area;
using quorvane_test::CaptureServer;
using quorvane_test::ClientAt;
using quorvane_test::OperationCase;
using quorvane_test::Parse;

// A body with nested parts: an item, and a client rule with its address. The password mixes a
// letter outside ASCII with angle brackets because the wire text treats them differently: ä goes
// out as it is, < and > are escaped.
CreateAccessListRequest CreateBody() {
  CreateAccessListRequestItemsInner item;
  item.SetUsername("ana");
  item.SetPassword("pä<ss>");
  CreateAccessListRequestClientsInner rule;
  GetAccessLists200ResponseInnerClientsInnerAddress address;
  address.String = "10.0.0.0/8";
  rule.SetAddress(address);
  rule.SetDirective("deny");
  CreateAccessListRequest body;
  body.SetName("office");
  body.SetPassAuth(false);
  body.SetSatisfyAny(true);
  body.SetItems(std::vector{item});
  body.SetClients(std::vector{rule});
  return body;
}

// The table that the request, server and check tests below run through. `wire` is filled in by
// position afterwards, so the order of the cases matters: 0 has to stay the create and 4 the
// update.
std::vector<OperationCase> Operations() {
  const Area<AccessListsAPIService> a{&APIClient::AccessListsAPI, "AccessListsAPIService", "listID"};
  UpdateAccessListRequest update;
  update.SetName("renamed");
  // Set to an empty list, which is not the same as left unset: items appears on the wire as [],
  // while clients, pass_auth and satisfy_any are absent.
  update.SetItems(std::vector<CreateAccessListRequestItemsInner>{});
  std::vector<OperationCase> ops{
      a.Case<ApiCreateAccessListRequest>("POST", "/nginx/access-lists", "createAccessListRequest", CreateBody()),
      a.Case<ApiDeleteAccessListRequest>("DELETE", "/nginx/access-lists/7"),
      a.Case<ApiGetAccessListRequest>("GET", "/nginx/access-lists/7"),
      a.Case<ApiGetAccessListsRequest>("GET", "/nginx/access-lists"),
      a.Case<ApiUpdateAccessListRequest>("PUT", "/nginx/access-lists/7", "updateAccessListRequest", update),
      Area<AuditLogAPIService>{&APIClient::AuditLogAPI, "AuditLogAPIService", ""}.Case<ApiGetAuditLogRequest>(
          "GET", "/audit-log"),
  };
  ops[0].wire = R"({"clients":[{"address":"10.0.0.0/8","directive":"deny"}],)"
                R"("items":[{"password":"pä\u003css\u003e","username":"ana"}],)"
                R"("name":"office","pass_auth":false,"satisfy_any":true})"
                "\n";
  ops[4].wire = R"({"items":[],"name":"renamed"})"
                "\n";
  return ops;
}

TEST(AccessListOperations, RequestsOfEveryOperation) { quorvane_test::ExpectRequests(Operations()); }

TEST(AccessListOperations, KeysNameTheirOwnServers) { quorvane_test::ExpectOwnServers(Operations()); }

// Three of the six operations have an id in the path; the create, the read of all lists and the
// audit log have none to pass. The count shows that the id checks did run.
TEST(AccessListOperations, ChecksOfIdsAndBodiesSendNothing) {
  // One passing id each for delete, get one and update.
  EXPECT_EQ(quorvane_test::ExpectChecks(Operations()), 3U);
}

// Only the reads take the expansion, sent as one value.
using quorvane_test::Expandable;
static_assert(Expandable<ApiGetAccessListRequest> && Expandable<ApiGetAccessListsRequest>);
static_assert(!Expandable<ApiCreateAccessListRequest> && !Expandable<ApiUpdateAccessListRequest> &&
              !Expandable<ApiDeleteAccessListRequest> && !Expandable<ApiGetAuditLogRequest>);

TEST(AccessListOperations, ExpandIsOneQueryValue) {
  // The reply null decodes without an error both as one list and as many, so one server can answer
  // all three calls and only the requests matter.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "null"));
  const auto c = ClientAt(server.URL() + "/api");
  const auto ctx = Context::Background();
  EXPECT_FALSE(c->AccessListsAPI.GetAccessList(ctx, 3).Expand("clients,items").Execute().err);
  EXPECT_FALSE(c->AccessListsAPI.GetAccessLists(ctx).Expand("clients,items").Execute().err);
  // Without Expand the path must end without a query, not with an empty expand value.
  EXPECT_FALSE(c->AccessListsAPI.GetAccessList(ctx, 3).Execute().err);
  // The requests are kept in the order sent, so each index is that of a call above. The comma is
  // escaped as %2C: the two names travel as a single value.
  EXPECT_EQ(Parse(server.Requests().at(0)).line, "GET /api/nginx/access-lists/3?expand=clients%2Citems HTTP/1.1");
  EXPECT_EQ(Parse(server.Requests().at(1)).line, "GET /api/nginx/access-lists?expand=clients%2Citems HTTP/1.1");
  EXPECT_EQ(Parse(server.Requests().at(2)).line, "GET /api/nginx/access-lists/3 HTTP/1.1");
}

// No operation of these services decodes an error body: a 400 keeps its
// status text and carries no model.
TEST(AccessListOperations, ErrorStatusesKeepTheirText) {
  struct Case {
    std::string raw, text;
  };
  // A 300 counts as an error as well: the status decides, and the valid JSON in each body changes
  // nothing in the text.
  for (const Case& k :
       {Case{CaptureServer::JSON("HTTP/1.1 404 Not Found", R"({"error":{"code":404}})"), "404 Not Found"},
        Case{CaptureServer::JSON("HTTP/1.1 400 Bad Request", R"({"error":{"code":400,"message":"no"}})"),
             "400 Bad Request"},
        Case{CaptureServer::JSON("HTTP/1.1 300 Multiple Choices", "[]"), "300 Multiple Choices"}}) {
    CaptureServer server(k.raw);
    const auto c = ClientAt(server.URL() + "/api");
    auto [list, resp, err] = c->AccessListsAPI.GetAccessList(Context::Background(), 2).Execute();
    EXPECT_FALSE(list) << k.raw;
    EXPECT_EQ(err.Error(), k.text);
    ASSERT_NE(err.As<GenericOpenAPIError>(), nullptr) << k.raw;
    EXPECT_FALSE(err.As<GenericOpenAPIError>()->Model().has_value()) << k.raw;
    ASSERT_NE(resp, nullptr);
    EXPECT_EQ(err.As<GenericOpenAPIError>()->Body(), resp->Body) << "the reply stays readable";
  }
}

TEST(AccessListOperations, Results) {
  // One item and no clients, so that a filled and an empty list are both decoded from the same
  // text.
  const std::string list =
      R"({"id":4,"created_on":"c","modified_on":"m","owner_user_id":1,"name":"office","satisfy_any":true,)"
      R"("pass_auth":false,"meta":{},"items":[{"id":1,"created_on":"c","modified_on":"m","access_list_id":4,)"
      R"("username":"ana","password":"","hint":"p****","meta":{}}],"clients":[]})";
  const auto ctx = Context::Background();
  {
    CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", list));
    const auto c = ClientAt(server.URL() + "/api");
    auto [one, resp, err] = c->AccessListsAPI.GetAccessList(ctx, 4).Execute();
    // With an error there is no result to point to, so the test stops before it is used.
    ASSERT_FALSE(err) << err.Error();
    EXPECT_EQ(one->GetName(), "office");
    ASSERT_EQ(one->GetItems()->size(), 1U);
    EXPECT_EQ(one->GetItems()->front().GetHint(), "p****");
    EXPECT_TRUE(one->GetClients()->empty());
  }
  {
    CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "[" + list + "]"));
    const auto c = ClientAt(server.URL() + "/api");
    auto [all, resp, err] = c->AccessListsAPI.GetAccessLists(ctx).Execute();
    ASSERT_FALSE(err) << err.Error();
    ASSERT_EQ(all.size(), 1U);
    EXPECT_EQ(all.front().GetId(), 4);
  }

  struct Deleted {
    std::string raw;
    bool result;
    std::string error;
  };
  // The result is what the body says, not the status: an empty 200 gives false with no error,
  // which a caller cannot tell from a body of false by these two values.
  for (const Deleted& k : {Deleted{CaptureServer::JSON("HTTP/1.1 200 OK", "true"), true, ""},
                           Deleted{CaptureServer::Reply("HTTP/1.1 200 OK"), false, ""},
                           Deleted{CaptureServer::JSON("HTTP/1.1 200 OK", "false"), false, ""}}) {
    CaptureServer server(k.raw);
    const auto c = ClientAt(server.URL() + "/api");
    auto [deleted, resp, err] = c->AccessListsAPI.DeleteAccessList(ctx, 4).Execute();
    EXPECT_EQ(deleted, k.result) << k.raw;
    EXPECT_EQ(err.Error(), k.error) << k.raw;
  }

  CaptureServer empty(CaptureServer::JSON("HTTP/1.1 200 OK", "[]"));
  const auto c = ClientAt(empty.URL() + "/api");
  auto [none, resp, err] = c->AccessListsAPI.GetAccessLists(ctx).Execute();
  EXPECT_FALSE(err);
  EXPECT_TRUE(none.empty());
}

// The audit log's result is one entry: a list, as a server may well send,
// does not decode.
TEST(AuditLogOperations, ReplyIsOneEntry) {
  const std::string entry =
      R"({"id":1,"created_on":"c","modified_on":"m","user_id":1,"object_type":"access-list","object_id":4,)"
      R"("action":"created","meta":{}})";
  {
    CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", entry));
    const auto c = ClientAt(server.URL() + "/api");
    auto [one, resp, err] = c->AuditLogAPI.GetAuditLog(Context::Background()).Execute();
    ASSERT_FALSE(err) << err.Error();
    EXPECT_EQ(one->GetObjectType(), "access-list");
    EXPECT_EQ(one->GetAction(), "created");
  }
  // The same entry inside a list has a status of success but the wrong shape, so the error comes
  // from decoding and not from the status.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "[" + entry + "]"));
  const auto c = ClientAt(server.URL() + "/api");
  auto [one, resp, err] = c->AuditLogAPI.GetAuditLog(Context::Background()).Execute();
  EXPECT_EQ(err.Error(), "json: cannot unmarshal array into value of type GetAuditLog200Response");
  // A failed decoding gives the same error type as a bad status, with the undecoded body in it, so
  // a caller can still read what the server sent.
  ASSERT_NE(err.As<GenericOpenAPIError>(), nullptr);
  EXPECT_EQ(err.As<GenericOpenAPIError>()->Body(), "[" + entry + "]");
  ASSERT_NE(resp, nullptr);
  EXPECT_EQ(resp->StatusCode, 200);
}

}  // namespace
