// The execution steps shared by every operation, on test-only routes against
// a listener that records the requests.
#include <gtest/gtest.h>

#include "quorvane/client.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "quorvane/model_get_user_user_id_parameter.h"
#include "tests/quorvane/capture.h"
#include "tests/support/process.h"

namespace quorvane {

// Test-only operations, one per shape, started on the public service.
#define QUORVANE_THING_OPERATIONS(X)                                                                     \
  X(GetThing, ApiGetThingRequest, One<Health200ResponseVersion>(std::string),                            \
    Get("/things/{thingID}/again/{thingID}").WithExpand())                                               \
  X(EnableThing, ApiEnableThingRequest, bool(std::int64_t),                                              \
    Post("/things/{hostID}/enable").WithErrorRecord<CreateCertificate400Response>())                     \
  X(PutThing, ApiPutThingRequest, One<Health200ResponseVersion>(std::int64_t),                           \
    Put("/things/{hostID}"), Health200ResponseVersion)                                                   \
  X(ListThings, ApiListThingsRequest, All<Health200ResponseVersion>(GetUserUserIDParameter),             \
    Get("/users/{userID}/things"))                                                                       \
  X(UploadThing, ApiUploadThingRequest, bool(std::int64_t),                                              \
    Post("/things/{hostID}/upload").WithFiles<ThingFiles>().WithErrorRecord<Health200ResponseVersion>())

// The files of the test-only upload.
#define QUORVANE_THING_FILES(F) F(Picture, "picture", Optional) F(Notes, "notes_file", Required)
QUORVANE_FILES(ThingFiles, QUORVANE_THING_FILES)
QUORVANE_THING_OPERATIONS(QUORVANE_BUILDER)

}  // namespace quorvane

namespace {

using namespace quorvane;
using quorvane_test::CaptureServer;
using quorvane_test::Parse;

const std::string kVersion = R"({"major":1,"minor":2,"revision":3})";

std::shared_ptr<APIClient> ClientFor(const CaptureServer& server) {
  return quorvane_test::ClientAt(server.URL() + "/api");
}

std::string RequestLine(const CaptureServer& server, size_t i = 0) { return Parse(server.Requests().at(i)).line; }

TEST(Execution, PathParametersAreEscapedAndChecked) {
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "[]"));
  const auto c = ClientFor(server);
  const Context ctx = Context::Background();

  auto [v, resp, err] = ApiGetThingRequest(ctx, &c->PublicAPI, "a b/c;d").Execute();
  EXPECT_EQ(err.Error(), "json: cannot unmarshal array into value of type Health200ResponseVersion");
  EXPECT_EQ(RequestLine(server), "GET /api/things/a%20b%2Fc%3Bd/again/a%20b%2Fc%3Bd HTTP/1.1");

  struct Case {
    std::string line, expected;
    std::function<error()> run;
  };
  auto enable = [&](std::int64_t id) {
    return [&, id] { return ApiEnableThingRequest(ctx, &c->PublicAPI, id).Execute().err; };
  };
  auto put = [&](std::int64_t id, bool body) {
    return [&, id, body] {
      ApiPutThingRequest r(ctx, &c->PublicAPI, id);
      return (body ? r.Health200ResponseVersion({}) : r).Execute().err;
    };
  };
  const Case cases[] = {
      {"", "hostID must be greater than 1", enable(0)},
      {"", "hostID must be greater than 1", enable(-5)},
      {"POST /api/things/1/enable HTTP/1.1", "json: cannot unmarshal array into value of type bool", enable(1)},
      {"", "hostID must be greater than 1", put(0, false)},
      {"", "health200ResponseVersion is required and must be specified", put(5, false)},
      {"", "thingID must have at least 1 elements",
       [&] { return ApiGetThingRequest(ctx, &c->PublicAPI, "").Execute().err; }},
      {"GET /api/things/%C3%A9/again/%C3%A9 HTTP/1.1",
       "json: cannot unmarshal array into value of type Health200ResponseVersion",
       [&] { return ApiGetThingRequest(ctx, &c->PublicAPI, "\xC3\xA9").Execute().err; }},
  };
  for (const auto& k : cases) {
    const size_t before = server.Requests().size();
    const error e = k.run();
    EXPECT_EQ(e.Error(), k.expected);
    if (k.line.empty()) {
      EXPECT_EQ(server.Requests().size(), before) << k.expected << ": nothing is sent";
      EXPECT_EQ(e.As<GenericOpenAPIError>(), nullptr) << "parameter checks are plain errors";
    } else {
      EXPECT_EQ(RequestLine(server, before), k.line);
    }
  }

  GetUserUserIDParameter me;
  me.String = "me";
  GetUserUserIDParameter seven;
  seven.Int64 = 7;
  EXPECT_FALSE(ApiListThingsRequest(ctx, &c->PublicAPI, me).Execute().err);
  EXPECT_FALSE(ApiListThingsRequest(ctx, &c->PublicAPI, seven).Execute().err);
  const auto requests = server.Requests();
  EXPECT_EQ(Parse(requests[requests.size() - 2]).line, "GET /api/users/me/things HTTP/1.1");
  EXPECT_EQ(Parse(requests.back()).line, "GET /api/users/7/things HTTP/1.1");
}

TEST(Execution, SettersCopyTheBuilderAndAddTheQuery) {
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", kVersion));
  const auto c = ClientFor(server);
  const ApiGetThingRequest plain(Context::Background(), &c->PublicAPI, "x");
  const ApiGetThingRequest expanded = plain.Expand("clients,items");
  EXPECT_EQ(plain.QueryValue(), nullptr);
  EXPECT_EQ(*expanded.QueryValue(), "clients,items");

  ASSERT_FALSE(plain.Execute().err);
  ASSERT_FALSE(expanded.Execute().err);
  ASSERT_FALSE(plain.Expand("").Execute().err);
  EXPECT_EQ(RequestLine(server, 0), "GET /api/things/x/again/x HTTP/1.1");
  EXPECT_EQ(RequestLine(server, 1), "GET /api/things/x/again/x?expand=clients%2Citems HTTP/1.1");
  EXPECT_EQ(RequestLine(server, 2), "GET /api/things/x/again/x?expand= HTTP/1.1");

  const ApiPutThingRequest put(Context::Background(), &c->PublicAPI, 3);
  const ApiPutThingRequest withBody = put.Health200ResponseVersion({});
  EXPECT_EQ(put.BodyValue(), nullptr);
  EXPECT_NE(withBody.BodyValue(), nullptr);
  ASSERT_FALSE(withBody.Execute().err);
  const auto sent = Parse(server.Requests().back());
  EXPECT_EQ(sent.line, "PUT /api/things/3 HTTP/1.1");
  EXPECT_EQ(sent.body, "{\"major\":0,\"minor\":0,\"revision\":0}\n");
}

TEST(Execution, ResultsOfSuccessfulReplies) {
  struct Case {
    std::string reply;
    bool result;
    std::string error;  // "{url}" stands for the server's
    bool read = false;  // the error is the body's read error, not the operation's
  };
  // The server closes before the promised length.
  std::string truncated = CaptureServer::Reply("HTTP/1.1 200 OK",
                                               {{"Connection", "close"}, {"Content-Type", "application/json"}}, "true");
  truncated.resize(truncated.size() - 2);
  const Case cases[] = {
      {CaptureServer::JSON("HTTP/1.1 200 OK", "true"), true, ""},
      {CaptureServer::JSON("HTTP/1.1 200 OK", "false"), false, ""},
      {CaptureServer::JSON("HTTP/1.1 200 OK", "null"), false, ""},
      {CaptureServer::JSON("HTTP/1.1 200 OK", ""), false, ""},
      {CaptureServer::Reply("HTTP/1.1 204 No Content"), false, ""},
      {CaptureServer::JSON("HTTP/1.1 201 Created", "{}"), false,
       "json: cannot unmarshal object into value of type bool"},
      {CaptureServer::Reply("HTTP/1.1 200 OK", {}, "true"), false, "undefined response type"},
      {CaptureServer::Reply("HTTP/1.1 200 OK", {{"Content-Type", "text/html"}}, "true"), false,
       "undefined response type"},
      {CaptureServer::Reply("HTTP/1.1 200 OK", {{"Content-Type", "application/problem+json"}}, "true"), true, ""},
      {truncated, false, "Post \"{url}/api/things/1/enable\": transfer closed with 2 bytes remaining to read", true},
  };
  for (const auto& k : cases) {
    CaptureServer server(k.reply);
    const auto c = ClientFor(server);
    auto [ok, resp, err] = ApiEnableThingRequest(Context::Background(), &c->PublicAPI, 1).Execute();
    EXPECT_EQ(ok, k.result) << k.reply;
    std::string expected = k.error;
    if (const size_t at = expected.find("{url}"); at != std::string::npos) expected.replace(at, 5, server.URL());
    EXPECT_EQ(err.Error(), expected) << k.reply;
    ASSERT_TRUE(resp) << k.reply;
    EXPECT_EQ(resp->StatusCode, std::stoi(k.reply.substr(9, 3))) << k.reply;
    if (k.read) {
      EXPECT_EQ(err.As<GenericOpenAPIError>(), nullptr);
      EXPECT_EQ(resp->Header.Get("Content-Type"), "application/json");
      EXPECT_EQ(resp->Body, "tr");
    } else if (err) {
      ASSERT_NE(err.As<GenericOpenAPIError>(), nullptr);
      EXPECT_EQ(err.As<GenericOpenAPIError>()->Body(), resp->Body);
    }
  }

  CaptureServer list(CaptureServer::JSON("HTTP/1.1 200 OK", "[" + kVersion + "," + kVersion + "]"));
  const auto c = ClientFor(list);
  GetUserUserIDParameter one;
  one.Int64 = 1;
  auto [items, resp, err] = ApiListThingsRequest(Context::Background(), &c->PublicAPI, one).Execute();
  ASSERT_FALSE(err);
  EXPECT_EQ(items.size(), 2U);
  EXPECT_EQ(resp->Body, "[" + kVersion + "," + kVersion + "]");
}

TEST(Execution, ErrorStatusesAndTheErrorModelOf400) {
  struct Case {
    std::string reply;
    std::string error;
    std::optional<std::int64_t> modelCode;  // set: a model with an error of that code
    bool model;
  };
  const Case cases[] = {
      {CaptureServer::JSON("HTTP/1.1 400 Bad Request", R"({"error":{"code":400,"message":"bad"}})"), "400 Bad Request",
       400, true},
      {CaptureServer::JSON("HTTP/1.1 400 Bad Request", ""), "400 Bad Request", std::nullopt, true},
      {CaptureServer::JSON("HTTP/1.1 400 Bad Request", R"({"other":1})"), "400 Bad Request", std::nullopt, true},
      {CaptureServer::JSON("HTTP/1.1 400 Bad Request", R"({"error":{"message":"m"}})"),
       "no value given for required property code", std::nullopt, false},
      {CaptureServer::JSON("HTTP/1.1 400 Bad Request", "{bad"),
       "invalid character 'b' looking for beginning of object key string", std::nullopt, false},
      {CaptureServer::Reply("HTTP/1.1 400 Bad Request", {{"Content-Type", "text/html"}}, "<p>no</p>"),
       "undefined response type", std::nullopt, false},
      {CaptureServer::JSON("HTTP/1.1 409 Conflict", R"({"error":{"code":409,"message":"c"}})"), "409 Conflict",
       std::nullopt, false},
      {CaptureServer::JSON("HTTP/1.1 300 Multiple Choices", "true"), "300 Multiple Choices", std::nullopt, false},
      {CaptureServer::JSON("HTTP/1.1 404 Not Found", "{}"), "404 Not Found", std::nullopt, false},
  };
  for (const auto& k : cases) {
    CaptureServer server(k.reply);
    const auto c = ClientFor(server);
    auto [ok, resp, err] = ApiEnableThingRequest(Context::Background(), &c->PublicAPI, 1).Execute();
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.Error(), k.error) << k.reply;
    const auto* g = err.As<GenericOpenAPIError>();
    ASSERT_NE(g, nullptr) << k.reply;
    ASSERT_TRUE(resp);
    EXPECT_EQ(g->Body(), resp->Body);
    const auto* m = std::any_cast<CreateCertificate400Response>(&g->Model());
    EXPECT_EQ(m != nullptr, k.model) << k.reply;
    if (m && k.modelCode) {
      EXPECT_EQ(m->GetError().GetCode(), *k.modelCode);
    } else if (m) {
      EXPECT_FALSE(m->HasError());
    }
  }

  // Operations without the branch keep the status text and attach nothing.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 400 Bad Request", R"({"error":{"code":400,"message":"bad"}})"));
  const auto c = ClientFor(server);
  auto [v, resp, err] = ApiGetThingRequest(Context::Background(), &c->PublicAPI, "x").Execute();
  EXPECT_FALSE(v);
  EXPECT_EQ(err.Error(), "400 Bad Request");
  EXPECT_FALSE(err.As<GenericOpenAPIError>()->Model().has_value());
  EXPECT_EQ(resp->StatusCode, 400);
}

// A route names the files that it uploads and the record of its 400 replies:
// the form has the list's fields in the list's order, a missing required
// file is named after its setter, and a 400 reply carries the route's record.
TEST(Execution, TheFilesAndTheErrorRecordOfARoute) {
  testsupport::TempDir dir;
  auto open = [&dir](const std::string& name, const std::string& content) {
    dir.Write(name, content);
    return File::Open((dir.Path() / name).string()).first;
  };
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 400 Bad Request", kVersion));
  const auto c = ClientFor(server);
  const ApiUploadThingRequest upload(Context::Background(), &c->PublicAPI, 2);
  const auto picture = open("cat.png", "PNG");
  EXPECT_EQ(upload.Picture(picture).Execute().err.Error(), "notes is required and must be specified");
  EXPECT_TRUE(server.Requests().empty());

  auto [ok, resp, err] = upload.Notes(open("notes.txt", "NOTES")).Picture(picture).Execute();
  EXPECT_FALSE(ok);
  EXPECT_EQ(err.Error(), "400 Bad Request");
  ASSERT_NE(err.As<GenericOpenAPIError>(), nullptr);
  const auto* record = std::any_cast<Health200ResponseVersion>(&err.As<GenericOpenAPIError>()->Model());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetMinor(), 2);
  const auto sent = Parse(server.Requests().at(0));
  EXPECT_EQ(sent.line, "POST /api/things/2/upload HTTP/1.1");
  const size_t pictureAt = sent.body.find("name=\"picture\"; filename=\"cat.png\"");
  const size_t notesAt = sent.body.find("name=\"notes_file\"; filename=\"notes.txt\"");
  EXPECT_NE(pictureAt, std::string::npos) << sent.body;
  EXPECT_NE(notesAt, std::string::npos) << sent.body;
  EXPECT_LT(pictureAt, notesAt) << "in the list's order";
}

TEST(Execution, BaseURLFailureComesFirstAndSendsNothing) {
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", "true"));
  auto cfg = NewConfiguration();
  cfg->Servers[0].URL = server.URL() + "/api";
  cfg->OperationServers["PublicAPIService.EnableThing"] = {};
  const auto c = NewAPIClient(cfg);
  auto [ok, resp, err] = ApiEnableThingRequest(Context::Background(), &c->PublicAPI, 0).Execute();
  EXPECT_EQ(err.Error(), "index 0 out of range -1");
  ASSERT_NE(err.As<GenericOpenAPIError>(), nullptr);
  EXPECT_EQ(err.As<GenericOpenAPIError>()->Body(), "");
  EXPECT_FALSE(resp);
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
