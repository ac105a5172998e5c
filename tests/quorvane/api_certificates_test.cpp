// The certificate operations: their requests, checks and error models, the
// files of validation and upload, the download into a temporary file, and
// the lifecycle of both providers' certificates against the test server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "quorvane/client.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "tests/quorvane/capture.h"
#include "tests/quorvane/live.h"
#include "tests/support/process.h"
#include "tests/testserver/key_pairs.h"

namespace {

using namespace quorvane;
using quorvane_test::CaptureServer;
using quorvane_test::ClientAt;
using quorvane_test::HeaderValue;
using quorvane_test::Parse;

// Calls to the capture servers pass this bare context, since those servers give canned replies to
// any caller; the lifecycle tests pass the fixture's `auth` instead.
const Context kCtx = Context::Background();

// Files that a test writes and opens, in a directory of its own.
class Files {
 public:
  // The content has to be on disk before the file can be opened for reading. Call this again for
  // every request that takes a file: the operations close the handle they are given, so none can
  // serve twice. A failed open is only recorded as a test failure, and the handle is returned
  // regardless.
  std::shared_ptr<File> Open(const std::string& name, const std::string& content) const {
    dir_.Write(name, content);
    auto [file, err] = File::Open((dir_.Path() / name).string());
    EXPECT_FALSE(err) << err.Error();
    return file;
  }

 private:
  // The directory belongs to this object, so a Files has to outlive the cases and handles made
  // from it.
  testsupport::TempDir dir_;
};

// Whether the operation closed the file it was handed.
bool Closed(const std::shared_ptr<File>& file) {
  // The check reads the file to find out, so on a file that is still open it also moves the
  // position to the end. Ask this last, after any check of the content.
  return file->ReadAll().second.Error().ends_with("file already closed");
}

// One row of the table that the tests below loop over. Rows are filled by position, so the order
// of the fields matters, and the defaults describe a call that sends no body, gets JSON and has no
// error model: the row for DeleteCertificate stops after its path.
struct OperationCase {
  std::string name;
  // Runs the operation with the id (where it takes one) and, when `full`,
  // everything it requires besides.
  std::function<error(APIClient&, std::int64_t id, bool full)> run;
  std::string method, path;  // after /api, for the id 7
  // The Accept header is compared as a whole, unlike the content type; only the download expects
  // something other than JSON.
  std::string accept = "application/json";
  std::string contentType = "<none>";  // "multipart/form-data" stands for its prefix
  // True where a 400 reply is decoded into CreateCertificate400Response; false means the error
  // carries no such model.
  bool errorModel = false;
};

// Builds the rows without needing a client: each `run` receives one when it is called. The lambdas
// copy what they capture, but the copy of `withFiles` still refers to `files`, so the caller's
// Files must live as long as the returned vector.
std::vector<OperationCase> Operations(const Files& files) {
  // This is a pointer to a member of APIClient, not to an object, so `(c.*api)` picks the service
  // out of whichever client a test passes in.
  const auto& api = &APIClient::CertificatesAPI;
  // The lambda is generic because upload and validation have different builder types. It opens new
  // files on each full run, since the previous run closed its own; without `full` the builder goes
  // back untouched and the operation's own check must refuse it.
  auto withFiles = [&files](const auto& builder, bool full) {
    return full ? builder.Certificate(files.Open("c.pem", "C")).CertificateKey(files.Open("k.pem", "K")) : builder;
  };
  // Dereferencing copies the request out of the pointer, so each lambda can hold it by value after
  // this function has returned.
  const auto body = *NewCreateCertificateRequest("other");
  return {
      {"CreateCertificate",
       [=](APIClient& c, std::int64_t, bool full) {
         // Without the body the builder is executed as it is, which is how the check for a missing
         // request is reached.
         auto b = (c.*api).CreateCertificate(kCtx);
         return (full ? b.CreateCertificateRequest(body) : b).Execute().err;
       },
       "POST", "/nginx/certificates", "application/json", "application/json", true},
      {"DeleteCertificate",
       [=](APIClient& c, std::int64_t id, bool) { return (c.*api).DeleteCertificate(kCtx, id).Execute().err; },
       "DELETE", "/nginx/certificates/7"},
      {"DownloadCertificate",
       [=](APIClient& c, std::int64_t id, bool) { return (c.*api).DownloadCertificate(kCtx, id).Execute().err; }, "GET",
       "/nginx/certificates/7/download", "application/zip"},
      {"GetCertificate",
       [=](APIClient& c, std::int64_t id, bool) { return (c.*api).GetCertificate(kCtx, id).Execute().err; }, "GET",
       "/nginx/certificates/7"},
      {"GetCertificates",
       [=](APIClient& c, std::int64_t, bool) { return (c.*api).GetCertificates(kCtx).Execute().err; }, "GET",
       "/nginx/certificates"},
      {"RenewCertificate",
       [=](APIClient& c, std::int64_t id, bool) { return (c.*api).RenewCertificate(kCtx, id).Execute().err; }, "POST",
       "/nginx/certificates/7/renew"},
      {"TestHttpReach",
       [=](APIClient& c, std::int64_t, bool full) {
         // The domains travel in the query, so this GET has a required parameter although it has
         // neither an id nor a body.
         auto b = (c.*api).TestHttpReach(kCtx);
         return (full ? b.Domains("a.example") : b).Execute().err;
       },
       "GET", "/nginx/certificates/test-http?domains=a.example"},
      {"UploadCertificate",
       [=](APIClient& c, std::int64_t id, bool full) {
         return withFiles((c.*api).UploadCertificate(kCtx, id), full).Execute().err;
       },
       "POST", "/nginx/certificates/7/upload", "application/json", "multipart/form-data"},
      {"ValidateCertificates",
       [=](APIClient& c, std::int64_t, bool full) {
         return withFiles((c.*api).ValidateCertificates(kCtx), full).Execute().err;
       },
       "POST", "/nginx/certificates/validate", "application/json", "multipart/form-data", true},
  };
}

// The paths in the table are written for the id 7, so "/7" marks exactly the rows with an id:
// delete, download, get, renew and upload.
bool TakesId(const OperationCase& op) { return op.path.find("/7") != std::string::npos; }

// The replies that each result kind decodes without error; an empty
// download, which leaves no file behind.
std::string ReplyFor(const std::string& request) {
  // The searches below include the space that ends the target in the request line, so they match
  // only a path that ends there: "GET /api/nginx/certificates/7/download HTTP/1.1" contains
  // "/download ".
  const auto r = Parse(request);
  if (r.line.find("/download ") != std::string::npos) return CaptureServer::Reply("HTTP/1.1 200 OK");
  if (r.line.find("/upload ") != std::string::npos) {
    return CaptureServer::JSON("HTTP/1.1 200 OK", R"({"certificate":"C","certificate_key":"K"})");
  }
  if (r.line.find("/validate ") != std::string::npos) {
    return CaptureServer::JSON(
        "HTTP/1.1 200 OK",
        R"({"certificate":{"cn":"a","issuer":"a","dates":{"from":1,"to":2}},"certificate_key":true})");
  }
  // A JSON null decodes without error into a record, a list or a boolean alike, so one reply
  // serves all the remaining operations.
  return CaptureServer::JSON("HTTP/1.1 200 OK", "null");
}

// Runs every row in full against one server and compares what arrived with what the row expects.
TEST(CertificateOperations, RequestsOfEveryOperation) {
  Files files;
  CaptureServer server(ReplyFor);
  const auto c = ClientAt(server.URL() + "/api");
  for (const auto& op : Operations(files)) {
    // The count is taken before each run so that an operation sending nothing, or sending twice,
    // fails here and does not leave an older request to be compared.
    const size_t before = server.Requests().size();
    const error err = op.run(*c, 7, true);
    EXPECT_FALSE(err) << op.name << ": " << err.Error();
    ASSERT_EQ(server.Requests().size(), before + 1) << op.name;
    const auto r = Parse(server.Requests().back());
    // The whole line is compared, so the query counts too: the row for TestHttpReach expects
    // "?domains=a.example" at the end of its target.
    EXPECT_EQ(r.line, op.method + " /api" + op.path + " HTTP/1.1") << op.name;
    EXPECT_EQ(HeaderValue(r, "accept"), op.accept) << op.name;
    const std::string type = HeaderValue(r, "content-type");
    EXPECT_EQ(type.substr(0, op.contentType.size()), op.contentType) << op.name;
    EXPECT_EQ(r.body.empty(), op.contentType == "<none>") << op.name << ": renew, too, is a POST without a body";
  }
}

TEST(CertificateOperations, ChecksSendNothing) {
  Files files;
  CaptureServer server(ReplyFor);
  const auto c = ClientAt(server.URL() + "/api");
  for (const auto& op : Operations(files)) {
    // The rows split three ways: those with an id are tried with bad ids and then a good one,
    // those with another required value are run without it, and GetCertificates, which requires
    // nothing, is skipped.
    if (TakesId(op)) {
      // The id is checked first: an upload without files names the id.
      for (const std::int64_t bad : {0, -5})
        EXPECT_EQ(op.run(*c, bad, false).Error(), "certID must be greater than 1") << op.name;
      // This run is a full one because the upload needs its files to get past the checks. It is
      // also the only run in the loop that should reach the server.
      EXPECT_FALSE(op.run(*c, 1, true)) << op.name << ": the id 1 passes";
      EXPECT_NE(Parse(server.Requests().back()).line.find("/certificates/1"), std::string::npos) << op.name;
    } else if (op.name != "GetCertificates") {
      // These operations ignore the id, so the missing body, domains or files are the only reason
      // left to refuse the call.
      const error e = op.run(*c, 7, false);
      EXPECT_TRUE(e.Error().ends_with(" is required and must be specified")) << op.name << ": " << e.Error();
      // GenericOpenAPIError goes with a reply from a server, as the error tests below show; a
      // refused argument has no reply and so is a plain error.
      EXPECT_EQ(e.As<GenericOpenAPIError>(), nullptr) << op.name;
    }
  }
  EXPECT_EQ(server.Requests().size(), 5U) << "only the five passing ids were sent";

  // The loop above checks only the ending of the message; these cases pin the name of the missing
  // parameter, and try each file without the other.
  struct Case {
    std::string message;
    std::function<error()> run;
  };
  // The file is opened outside the cases so that it can still be examined after the upload that
  // was refused for want of a key.
  auto cert = files.Open("cert.pem", "certificate text");
  const auto& api = c->CertificatesAPI;
  for (const Case& k : {
           Case{"createCertificateRequest is required and must be specified",
                [&] { return api.CreateCertificate(kCtx).Execute().err; }},
           Case{"domains is required and must be specified", [&] { return api.TestHttpReach(kCtx).Execute().err; }},
           Case{"certificate is required and must be specified",
                [&] { return api.ValidateCertificates(kCtx).CertificateKey(files.Open("k.pem", "K")).Execute().err; }},
           Case{"certificateKey is required and must be specified",
                [&] { return api.UploadCertificate(kCtx, 3).Certificate(cert).Execute().err; }},
       }) {
    EXPECT_EQ(k.run().Error(), k.message);
  }
  // The four refused calls must leave the count where the loop left it.
  EXPECT_EQ(server.Requests().size(), 5U);
  EXPECT_EQ(cert->ReadAll().first, "certificate text") << "a failed check leaves the file unread and open";
}

// The files go as form parts in their order, named after the last element
// of their paths, and are closed whatever the outcome.
TEST(CertificateOperations, FilesOfAValidationOrUpload) {
  Files files;
  CaptureServer server(ReplyFor);
  const auto c = ClientAt(server.URL() + "/api");
  auto cert = files.Open("web.pem", "CERT");
  auto key = files.Open("web.key", "KEY");
  auto intermediate = files.Open("ca.pem", "CA");
  // The setters are called in the reverse of the order expected in the body, so the order of the
  // parts must come from the operation and not from the caller. The test stops on failure, since
  // what follows examines the request that was sent.
  ASSERT_FALSE(c->CertificatesAPI.UploadCertificate(kCtx, 4)
                   .IntermediateCertificate(intermediate)
                   .CertificateKey(key)
                   .Certificate(cert)
                   .Execute()
                   .err);
  EXPECT_TRUE(Closed(cert) && Closed(key) && Closed(intermediate));
  const auto sent = Parse(server.Requests().back());
  // The boundary is read from the header because it is chosen by the client; the expected body is
  // then built around it.
  const std::string boundary = HeaderValue(sent, "content-type")
                                   .substr(std::string("multipart/form-data; boundary=").size());
  EXPECT_EQ(HeaderValue(sent, "content-length"), std::to_string(sent.body.size()));
  // Builds one complete form part, from its boundary line to the line break after its bytes, so
  // that the body can be compared byte for byte.
  auto part = [&](const std::string& field, const std::string& name, const std::string& bytes) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" + name +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n";
  };
  // The closing boundary has two more hyphens at its end. Comparing the whole body also rules out
  // extra parts, extra headers and stray bytes between parts.
  EXPECT_EQ(sent.body, part("certificate", "web.pem", "CERT") + part("certificate_key", "web.key", "KEY") +
                           part("intermediate_certificate", "ca.pem", "CA") + "--" + boundary + "--\r\n");

  // A file already at its end gives no part and no error.
  auto spent = files.Open("spent.pem", "GONE");
  // Reading moves the position to the end but leaves the file open, so it gets past the check for
  // a missing certificate and has no bytes left to send.
  spent->ReadAll();
  auto rest = files.Open("rest.key", "KEY");
  ASSERT_FALSE(c->CertificatesAPI.ValidateCertificates(kCtx).Certificate(spent).CertificateKey(rest).Execute().err);
  const auto second = Parse(server.Requests().back()).body;
  // The closing quote and semicolon belong to the search: without them it would also match the
  // part named "certificate_key", which must be present.
  EXPECT_EQ(second.find("name=\"certificate\";"), std::string::npos) << second;
  EXPECT_NE(second.find("name=\"certificate_key\"; filename=\"rest.key\""), std::string::npos) << second;
  EXPECT_TRUE(Closed(spent) && Closed(rest));

  // No server: the files are closed all the same.
  const auto nowhere = ClientAt("http://127.0.0.1:1/api");
  // Two new handles are needed, as the earlier ones are closed already and would prove nothing.
  auto a = files.Open("a.pem", "A");
  auto b = files.Open("b.pem", "B");
  EXPECT_TRUE(nowhere->CertificatesAPI.ValidateCertificates(kCtx).Certificate(a).CertificateKey(b).Execute().err);
  EXPECT_TRUE(Closed(a) && Closed(b));
}

// Only creation and validation decode the error model of a 400 reply.
TEST(CertificateOperations, TheErrorModelOf400) {
  Files files;
  // From here to the end of the test `error` names this text and hides the type, which is why the
  // results below are declared with auto.
  const std::string error = R"({"error":{"code":400,"message":"The certificate key does not match"}})";
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 400 Bad Request", error));
  const auto c = ClientAt(server.URL() + "/api");
  for (const auto& op : Operations(files)) {
    const auto e = op.run(*c, 7, true);
    // The message is the status alone; the server's own explanation is found in the body and,
    // where it is decoded, in the model.
    EXPECT_EQ(e.Error(), "400 Bad Request") << op.name;
    const auto* g = e.As<GenericOpenAPIError>();
    ASSERT_NE(g, nullptr) << op.name;
    EXPECT_EQ(g->Body(), error) << op.name;
    // Given a pointer, any_cast returns null for an empty model or one of another type instead of
    // throwing, so the same line serves the rows with and without a model.
    const auto* model = std::any_cast<CreateCertificate400Response>(&g->Model());
    EXPECT_EQ(model != nullptr, op.errorModel) << op.name;
    if (model) {
      EXPECT_EQ(model->GetError().GetMessage(), "The certificate key does not match") << op.name;
    }
  }
  // The same body comes with another status, for an operation that does decode it at 400. The
  // model must stay empty, so the status decides and not the shape of the body.
  CaptureServer unauthorised(CaptureServer::JSON("HTTP/1.1 401 Unauthorized", error));
  const auto u = ClientAt(unauthorised.URL() + "/api");
  const auto e = u->CertificatesAPI.CreateCertificate(kCtx)
                     .CreateCertificateRequest(*NewCreateCertificateRequest("other"))
                     .Execute()
                     .err;
  EXPECT_EQ(e.Error(), "401 Unauthorized");
  EXPECT_FALSE(e.As<GenericOpenAPIError>()->Model().has_value());
}

TEST(CertificateOperations, DeleteAnswers) {
  struct Case {
    std::string reply;
    bool result;
  };
  // An empty 200 reply counts as false without an error, so a caller can't tell it from an
  // explicit "false" by the result alone.
  for (const Case& k : {Case{CaptureServer::JSON("HTTP/1.1 200 OK", "true"), true},
                        Case{CaptureServer::JSON("HTTP/1.1 200 OK", "false"), false},
                        Case{CaptureServer::Reply("HTTP/1.1 200 OK"), false}}) {
    CaptureServer server(k.reply);
    auto [deleted, resp, err] = ClientAt(server.URL() + "/api")->CertificatesAPI.DeleteCertificate(kCtx, 2).Execute();
    EXPECT_FALSE(err) << k.reply;
    EXPECT_EQ(deleted, k.result) << k.reply;
  }
}

// The reply body in a new temporary file, at its start, which the caller
// closes and removes.
TEST(CertificateOperations, DownloadIntoATemporaryFile) {
  // Temporary files are directed into a directory of the test's own, so the test can tell where
  // the download went and, at the end, that nothing else was left there.
  testsupport::TempDir tmp;
  const char* saved = std::getenv("TMPDIR");
  // The text is copied because setenv may invalidate what getenv returned. After that, `saved` is
  // only asked whether it was null.
  const std::string restore = saved ? saved : "";
  setenv("TMPDIR", tmp.Path().c_str(), 1);

  // The reply claims to be plain text although the operation asks for a zip, to show that the type
  // has no say in whether the body is written to a file.
  CaptureServer zip(CaptureServer::Reply("HTTP/1.1 200 OK", {{"Content-Type", "text/plain"}}, "PK\x03"));
  auto [file, resp, err] = ClientAt(zip.URL() + "/api")->CertificatesAPI.DownloadCertificate(kCtx, 3).Execute();
  ASSERT_FALSE(err) << err.Error();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::filesystem::path(file->Name()).parent_path(), tmp.Path());
  EXPECT_TRUE(std::filesystem::path(file->Name()).filename().string().starts_with("HttpClientFile"));
  // Only the owner may read or write the file, and nobody may execute it.
  EXPECT_EQ(std::filesystem::status(file->Name()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(file->ReadAll().first, "PK\x03") << "the whole body, from the start, whatever its type";
  // The body is kept in the response as well, so writing the file doesn't use it up.
  EXPECT_EQ(resp->Body, "PK\x03");
  file->Close();
  // The file has to go before the last check of this test, which expects the directory to be
  // empty.
  std::filesystem::remove(file->Name());

  CaptureServer empty(CaptureServer::Reply("HTTP/1.1 200 OK"));
  auto none = ClientAt(empty.URL() + "/api")->CertificatesAPI.DownloadCertificate(kCtx, 3).Execute();
  EXPECT_FALSE(none.err);
  // Success doesn't promise a file: for an empty body the caller gets a null result and no error,
  // and must test for it.
  EXPECT_EQ(none.result, nullptr);

  CaptureServer missing(CaptureServer::JSON("HTTP/1.1 404 Not Found", R"({"error":"gone"})"));
  auto gone = ClientAt(missing.URL() + "/api")->CertificatesAPI.DownloadCertificate(kCtx, 3).Execute();
  EXPECT_EQ(gone.err.Error(), "404 Not Found");
  EXPECT_EQ(gone.result, nullptr);
  EXPECT_EQ(gone.err.As<GenericOpenAPIError>()->Body(), R"({"error":"gone"})");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.Path())) << "no file for an empty or failed download";

  // A variable that was not set before is removed again, not left behind with a value.
  if (saved) {
    setenv("TMPDIR", restore.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// The reachability test returns the reply unread; an error status is an
// error beside the reply.
TEST(CertificateOperations, HttpReach) {
  // The text after the closing brace would make any JSON decoding fail, so a call without an error
  // shows that the body was passed on as it came.
  CaptureServer server(CaptureServer::JSON("HTTP/1.1 200 OK", R"({"a.example":"ok"} not json)"));
  const auto c = ClientAt(server.URL() + "/api");
  auto [resp, err] = c->CertificatesAPI.TestHttpReach(kCtx).Domains("a.example,b.example").Execute();
  EXPECT_FALSE(err) << "nothing is decoded: " << err.Error();
  ASSERT_NE(resp, nullptr);
  EXPECT_EQ(resp->Body, R"({"a.example":"ok"} not json)");
  // Empty domains count as given and are sent, whereas a request on which Domains was never called
  // is refused before sending.
  EXPECT_FALSE(c->CertificatesAPI.TestHttpReach(kCtx).Domains("").Execute().err);
  // The two domains form one value, so the comma between them is escaped as %2C.
  EXPECT_EQ(Parse(server.Requests().at(0)).line,
            "GET /api/nginx/certificates/test-http?domains=a.example%2Cb.example HTTP/1.1");
  EXPECT_EQ(Parse(server.Requests().at(1)).line, "GET /api/nginx/certificates/test-http?domains= HTTP/1.1");

  CaptureServer failing(CaptureServer::JSON("HTTP/1.1 500 Internal Server Error", "{}"));
  auto failed = ClientAt(failing.URL() + "/api")->CertificatesAPI.TestHttpReach(kCtx).Domains("a").Execute();
  EXPECT_EQ(failed.err.Error(), "500 Internal Server Error");
  // The reply accompanies the error, so a caller can still read the status and body after a
  // failure.
  ASSERT_NE(failed.response, nullptr);
  EXPECT_EQ(failed.response->StatusCode, 500);
}

// The base fixture supplies the client `c` and the context `auth`; this adds the files that
// validation and upload need.
class CertificateLifecycle : public quorvane_test::ServerClient {
 protected:
  Files files;
};

// Follows one certificate through validation, creation, upload, reading and deletion. The order
// matters: the record is created without a certificate, and the upload needs its id.
TEST_F(CertificateLifecycle, CustomCertificate) {
  auto& api = c->CertificatesAPI;
  // The two DNS names are expected back below as the domain names of the record.
  const auto pair = testsupport::SelfSigned("web.example", "DNS:web.example,DNS:www.web.example");
  auto [valid, vresp, verr] = api.ValidateCertificates(auth)
                                  .Certificate(files.Open("c.pem", pair.certificate))
                                  .CertificateKey(files.Open("k.pem", pair.key))
                                  .Execute();
  ASSERT_FALSE(verr) << verr.Error();
  EXPECT_EQ(valid->GetCertificate().GetCn(), "web.example");
  EXPECT_TRUE(valid->GetCertificateKey());

  // Each half is well formed but the key belongs to another certificate, so only a comparison of
  // the two can refuse them.
  const auto other = testsupport::SelfSigned("other.example");
  const auto refused = api.ValidateCertificates(auth)
                           .Certificate(files.Open("c.pem", pair.certificate))
                           .CertificateKey(files.Open("k.pem", other.key))
                           .Execute();
  EXPECT_EQ(refused.err.Error(), "400 Bad Request");
  // The model points into `refused`, which therefore has to stay in scope while it is read.
  const auto* model = std::any_cast<CreateCertificate400Response>(&refused.err.As<GenericOpenAPIError>()->Model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetError().GetMessage(), "The certificate key does not match the certificate");

  auto body = NewCreateCertificateRequest("other");
  body->SetNiceName("web");
  auto [created, cresp, cerr] = api.CreateCertificate(auth).CreateCertificateRequest(*body).Execute();
  ASSERT_FALSE(cerr) << cerr.Error();
  const std::int64_t id = created->GetId();
  auto [uploaded, uresp, uerr] = api.UploadCertificate(auth, id)
                                     .Certificate(files.Open("c.pem", pair.certificate))
                                     .CertificateKey(files.Open("k.pem", pair.key))
                                     .Execute();
  ASSERT_FALSE(uerr) << uerr.Error();
  EXPECT_EQ(uploaded->GetCertificateKey(), pair.key);

  auto [got, gresp, gerr] = api.GetCertificate(auth, id).Execute();
  ASSERT_FALSE(gerr) << gerr.Error();
  EXPECT_EQ(got->GetProvider(), "other");
  EXPECT_EQ(got->GetNiceName(), "web");
  // The request to create the record named no domains, so these two can only have come from the
  // uploaded certificate.
  EXPECT_EQ(got->GetDomainNames(), (std::vector<std::string>{"web.example", "www.web.example"}));
  EXPECT_EQ(got->GetMeta().GetCertificate(), pair.certificate);
  EXPECT_FALSE(got->GetExpiresOn().empty());

  EXPECT_EQ(api.RenewCertificate(auth, id).Execute().err.Error(), "400 Bad Request") << "only Let's Encrypt renews";
  EXPECT_TRUE(api.DeleteCertificate(auth, id).Execute().result);
  // Reading the id again shows that the record is really gone, beyond the "true" of the deletion.
  EXPECT_EQ(api.GetCertificate(auth, id).Execute().err.Error(), "404 Not Found");
}

TEST_F(CertificateLifecycle, LetsencryptCertificateRenews) {
  auto& api = c->CertificatesAPI;
  auto body = NewCreateCertificateRequest("letsencrypt");
  // No certificate is uploaded in this test, so the domain has to be given in the request.
  body->SetDomainNames(std::vector<std::string>{"a.example"});
  GetCertificates200ResponseInnerMeta meta;
  meta.SetLetsencryptEmail("ops@example.com");
  meta.SetLetsencryptAgree(true);
  meta.SetDnsChallenge(false);
  body->SetMeta(meta);
  auto [created, cresp, cerr] = api.CreateCertificate(auth).CreateCertificateRequest(*body).Execute();
  ASSERT_FALSE(cerr) << cerr.Error();
  EXPECT_EQ(created->GetProvider(), "letsencrypt");

  // The server's times are in milliseconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto [renewed, rresp, rerr] = api.RenewCertificate(auth, created->GetId()).Execute();
  ASSERT_FALSE(rerr) << rerr.Error();
  EXPECT_EQ(renewed->GetId(), created->GetId());
  // The expiry must be strictly later; without the pause above, creation and renewal could fall
  // into the same millisecond and give equal times.
  EXPECT_GT(renewed->GetExpiresOn(), created->GetExpiresOn());
  // A second read shows that the new expiry was stored and not merely returned by the renewal.
  EXPECT_EQ(api.GetCertificate(auth, created->GetId()).Execute().result->GetExpiresOn(), renewed->GetExpiresOn());

  auto [list, lresp, lerr] = api.GetCertificates(auth).Execute();
  ASSERT_FALSE(lerr) << lerr.Error();
  // Renewal changes the record in place, so there is still one certificate and not two.
  EXPECT_EQ(list.size(), 1U);
  // An unknown id gives 404, which sets it apart from the 400 for a certificate that exists but
  // can't be renewed.
  EXPECT_EQ(api.RenewCertificate(auth, 99).Execute().err.Error(), "404 Not Found");
}

}  // namespace
