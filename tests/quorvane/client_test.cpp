// Request preparation, header choice, reply decoding and the parameter
// helpers, without a network.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quorvane/client.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "tests/quorvane/capture.h"
#include "tests/quorvane/fixtures.h"

namespace {

using namespace quorvane;
using namespace quorvane::internal;

std::shared_ptr<APIClient> Client() { return quorvane_test::ClientAt("http://127.0.0.1:1/api"); }

// Takes the headers by value, while prepareRequest takes a reference and may write the
// Content-Type it chose into them. Tests that check this write-back call prepareRequest directly
// with a map of their own.
std::pair<HTTPRequest, error> Prepare(const APIClient& c, const std::string& path, HeaderParams headers = {},
                                      const RequestBody* body = nullptr, const Values& query = {},
                                      const Values& form = {}, const std::vector<formFile>& files = {},
                                      const Context& ctx = Context::Background()) {
  return c.prepareRequest(ctx, path, "POST", body, headers, query, form, files);
}

TEST(HeaderChoice, ContentTypeAndAccept) {
  EXPECT_EQ(selectHeaderContentType({}), "");
  // JSON wins wherever it stands in the list and comes back in lower case; without it the first
  // type is taken.
  EXPECT_EQ(selectHeaderContentType({"text/plain", "Application/JSON"}), "application/json");
  EXPECT_EQ(selectHeaderContentType({"a/b", "c/d"}), "a/b");
  EXPECT_EQ(selectHeaderAccept({}), "");
  // Without JSON all the types are offered, joined by commas; with it, as in the next line, JSON
  // alone is.
  EXPECT_EQ(selectHeaderAccept({"a/b", "c/d"}), "a/b,c/d");
  EXPECT_EQ(selectHeaderAccept({"application/zip", "APPLICATION/json"}), "application/json");

  // Case and parameters do not matter, a "+json" suffix counts, and the last entry shows that the
  // match need not start at the beginning of the text.
  for (const char* json : {"application/json", "text/json", "Application/JSON", "application/json; charset=utf-8",
                           "application/problem+json; charset=utf-8", "x; application/vnd.a+json"}) {
    EXPECT_TRUE(IsJSONContentType(json)) << json;
  }
  for (const char* other : {"", "text/html", "application/jsonp", "json", "application/xml"}) {
    // The right-hand side is true for "application/jsonp" alone, so this expects that one type to
    // pass as JSON and the others to fail.
    EXPECT_EQ(IsJSONContentType(other), std::string_view(other) == "application/jsonp") << other;
  }
  EXPECT_TRUE(IsXMLContentType("application/atom+xml"));
  EXPECT_TRUE(IsXMLContentType("TEXT/XML"));
}

TEST(Decode, ChoosesByContentType) {
  const auto c = Client();
  std::shared_ptr<Health200Response> h;
  for (const char* type : {"", "text/html", "application/json"}) {
    // An error converts to true when there is one, so EXPECT_FALSE means success. The body is
    // checked for emptiness before the type, hence no "undefined response type" here.
    EXPECT_FALSE(c->decode(h, "", type)) << "an empty body decodes to nothing";
    EXPECT_FALSE(h);
  }
  EXPECT_EQ(c->decode(h, "{}", "").Error(), "undefined response type");
  EXPECT_EQ(c->decode(h, "{}", "text/html").Error(), "undefined response type");
  EXPECT_FALSE(c->decode(h, "null", "application/json"));
  EXPECT_FALSE(h);
  const std::string body = R"({"status":"OK","version":{"major":1,"minor":2,"revision":3}})";
  for (const char* type : {"application/json; charset=utf-8", "Application/JSON", "application/problem+json"}) {
    // Cleared in each pass, so that a record left by the previous type cannot satisfy the checks
    // below.
    h.reset();
    EXPECT_FALSE(c->decode(h, body, type)) << type;
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetVersion().GetRevision(), 3);
  }
  // XML is tested first: a JSON body under an XML type fails as XML.
  EXPECT_TRUE(c->decode(h, body, "application/xml").Error().rfind("XML syntax error", 0) == 0);
  // A record that fails its decoding is handed back as far as it got.
  h.reset();
  EXPECT_EQ(c->decode(h, R"({"status":"OK"})", "application/json").Error(),
            "no value given for required property version");
  EXPECT_TRUE(h);

  // JSON null leaves a plain value as it was; flag starts as true because false could not be told
  // from a reset.
  bool flag = true;
  EXPECT_FALSE(c->decode(flag, "null", "application/json"));
  EXPECT_TRUE(flag);
  flag = false;
  EXPECT_FALSE(c->decode(flag, "true", "application/json"));
  EXPECT_TRUE(flag);
  EXPECT_EQ(c->decode(flag, "{}", "application/json").Error(), "json: cannot unmarshal object into value of type bool");

  std::vector<Health200ResponseVersion> list;
  EXPECT_FALSE(c->decode(list, R"([{"major":1,"minor":0,"revision":0},{"major":2,"minor":0,"revision":0}])",
                         "application/json"));
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(list[1].GetMajor(), 2);
  // Required properties are checked in every element: the first is complete, and the second,
  // without minor, fails the whole list.
  EXPECT_EQ(c->decode(list, R"([{"major":1,"minor":0,"revision":0},{"major":2}])", "application/json").Error(),
            "no value given for required property minor");
  EXPECT_EQ(c->decode(list, "{}", "application/json").Error(),
            "json: cannot unmarshal object into value of type []Health200ResponseVersion");

  std::string text;
  // A string target takes the body as it is, even under a type that is an error for a record.
  EXPECT_FALSE(c->decode(text, "<p>hi</p>", "text/html"));
  EXPECT_EQ(text, "<p>hi</p>");

  std::shared_ptr<File> file;
  // The length is given because the body holds a zero byte: built from the literal alone, the
  // string would end after "zip", at 3 bytes instead of 9.
  ASSERT_FALSE(c->decode(file, std::string("zip\0bytes", 9), "application/zip"));
  ASSERT_TRUE(file);
  EXPECT_EQ(std::filesystem::path(file->Name()).filename().string().rfind("HttpClientFile", 0), 0U);
  EXPECT_EQ(file->ReadAll().first, std::string("zip\0bytes", 9)) << "positioned at its start";
  // Closing a File leaves it on disk, so the test removes it.
  std::filesystem::remove(file->Name());
}

TEST(Decode, XMLBodies) {
  const auto c = Client();
  std::shared_ptr<Health200Response> h;
  // XML is laxer than JSON here: Version comes without Minor and Revision, and Unknown is skipped,
  // yet decoding succeeds. Elements carry the capitalized field names, not the JSON property
  // names.
  ASSERT_FALSE(c->decode(h,
                         "<Health200Response><Status>OK</Status><Version><Major>4</Major></Version>"
                         "<Unknown>1</Unknown></Health200Response>",
                         "text/xml"));
  EXPECT_EQ(h->GetStatus(), "OK");
  EXPECT_EQ(h->GetVersion().GetMajor(), 4);
  bool b = false;
  ASSERT_FALSE(c->decode(b, "<bool> true </bool>", "application/xml"));
  EXPECT_TRUE(b);
  // The root element's name is not checked: <x> is accepted, and the error comes from the number
  // inside it.
  EXPECT_EQ(c->decode(h, "<x><Version><Major>x</Major></Version></x>", "application/xml").Error(),
            R"(strconv.ParseInt: parsing "x": invalid syntax)");
}

TEST(PrepareRequest, HeadersTokenAndDefaults) {
  auto cfg = NewConfiguration();
  cfg->DefaultHeader = {{"X-Extra", "1"}, {"accept", "text/plain"}};
  const auto c = NewAPIClient(cfg);
  const Context bg = Context::Background();
  struct Case {
    Context ctx;
    std::vector<std::string> authorization;
  };
  // An empty token still sends the header, as "Bearer " with nothing after it. A value that is not
  // a string, like 5, counts as no token, and so does a context that holds none.
  const Case cases[] = {
      {bg.WithValue(ContextAccessToken, std::string("tok")), {"Bearer tok"}},
      {bg.WithValue(ContextAccessToken, std::string()), {"Bearer "}},
      {bg, {}},
      {bg.WithValue(ContextAccessToken, 5), {}},
      {Context(), {}},
  };
  for (const auto& k : cases) {
    auto [req, err] = Prepare(*c, "http://h/api/x", {{"Accept", "application/json"}}, nullptr, {}, {}, {}, k.ctx);
    ASSERT_FALSE(err);
    EXPECT_EQ(req.Header.Values("Authorization"), k.authorization);
    // A default header is added to the request's own instead of replacing it, and "accept" and
    // "Accept" are one name, so both values appear, the request's first.
    EXPECT_EQ(req.Header.Values("Accept"), (std::vector<std::string>{"application/json", "text/plain"}));
    EXPECT_EQ(req.Header.Get("User-Agent"), "OpenAPI-Generator/1.0.0/cpp");
    EXPECT_EQ(req.Header.Get("X-Extra"), "1");
    // Counts names, not values: Accept with its two values, User-Agent and X-Extra make 3, and a
    // token adds Authorization as the fourth.
    EXPECT_EQ(req.Header.Entries().size(), 3U + k.authorization.size());
    EXPECT_FALSE(req.Body);
  }
}

TEST(PrepareRequest, URLQueryAndOverrides) {
  auto cfg = NewConfiguration();
  const auto c = NewAPIClient(cfg);
  auto [req, err] = Prepare(*c, "http://h:1/base/api/things?z=1&a%5B0%5D=q", {}, nullptr,
                            {{"expand", {"clients,items"}}, {"a[b]", {"x[y]"}}, {"z", {"2"}}});
  ASSERT_FALSE(err);
  // The query in the path is decoded, merged with the parameters and written again sorted by key.
  // Brackets stay literal in keys but are escaped in values, so a[b] keeps its own while x[y]
  // becomes x%5By%5D. For z the path's 1 comes before the parameter's 2.
  EXPECT_EQ(req.URL.String(), "http://h:1/base/api/things?a[0]=q&a[b]=x%5By%5D&expand=clients%2Citems&z=1&z=2");

  // The client shares this configuration and reads it for each request, so a change made after
  // NewAPIClient still takes effect. Host replaces the port as well: h:1 becomes other:9, and the
  // path is kept.
  cfg->Host = "other:9";
  cfg->Scheme = "https";
  auto [moved, merr] = Prepare(*c, "http://h:1/base/api/things");
  ASSERT_FALSE(merr);
  EXPECT_EQ(moved.URL.String(), "https://other:9/base/api/things");
  EXPECT_EQ(Prepare(*c, "http://[::1/x").second.Error(), R"(parse "http://[::1/x": missing ']' in host)");
  // The headers parameter is a non-const reference and cannot bind to a temporary map.
  // Dereferencing the temporary unique_ptr gives an lvalue that lives until the end of the full
  // expression.
  EXPECT_EQ(c->prepareRequest(Context::Background(), "http://h/", "BAD METHOD", nullptr,
                              *std::make_unique<HeaderParams>(), {}, {}, {})
                .second.Error(),
            R"(net/http: invalid method "BAD METHOD")");
}

TEST(PrepareRequest, BodiesAndForms) {
  const auto c = Client();
  const auto token = std::make_shared<const RequestTokenRequest>(RequestTokenRequest{
      .Identity = "u<", .Scope = std::nullopt, .Secret = "\xE2\x80\xA8", .AdditionalProperties = {}});
  const RequestBody model = RequestBody::Model(token);
  HeaderParams headers{{"Content-Type", "application/json"}};
  auto [req, err] = c->prepareRequest(Context::Background(), "http://h/api/tokens", "POST", &model, headers, {}, {},
                                      {});
  ASSERT_FALSE(err);
  // The absent Scope is left out instead of being written as null. "<" and the line separator
  // U+2028 are escaped, and the encoder ends the body with a newline, which counts as part of it.
  EXPECT_EQ(*req.Body, "{\"identity\":\"u\\u003c\",\"secret\":\"\\u2028\"}\n");

  // Without a Content-Type the body's kind chooses one.
  HeaderParams none;
  ASSERT_FALSE(c->prepareRequest(Context::Background(), "http://h/", "POST", &model, none, {}, {}, {}).second);
  // The chosen type is written back into the caller's map, which is why a named map is passed.
  EXPECT_EQ(none.at("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(detectContentType(RequestBody::Text("x")), "text/plain; charset=utf-8");
  // Bytes are judged by their content: a leading signature decides, white space before markup is
  // skipped, and binary data that matches nothing falls back to application/octet-stream.
  EXPECT_EQ(detectContentType(RequestBody::Bytes("\x89PNG\x0D\x0A\x1A\x0A....")), "image/png");
  EXPECT_EQ(detectContentType(RequestBody::Bytes("  <html><body>")), "text/html; charset=utf-8");
  EXPECT_EQ(detectContentType(RequestBody::Bytes(std::string("\x01\x02", 2))), "application/octet-stream");

  // A body that encodes to nothing is an error, reported with the same message as a model under a
  // type that has no encoding for it.
  const RequestBody empty = RequestBody::Text("");
  EXPECT_EQ(Prepare(*c, "http://h/", {{"Content-Type", "text/plain"}}, &empty).second.Error(),
            "invalid body type text/plain\n");
  EXPECT_EQ(Prepare(*c, "http://h/", {{"Content-Type", "image/png"}}, &model).second.Error(),
            "invalid body type image/png\n");
  EXPECT_EQ(Prepare(*c, "http://h/", {{"Content-Type", "application/xml"}}, &model).second.Error(),
            "xml: unsupported type: map[string]any");

  const RequestBody text = RequestBody::Text("t");
  EXPECT_EQ(
      Prepare(*c, "http://h/", {{"Content-Type", "multipart/form-data"}}, &text, {}, {{"f", {"v"}}}).second.Error(),
      "Cannot specify postBody and multipart form at the same time.");
  // Files alone make the request a multipart form, even with no Content-Type given, so they clash
  // with a body too.
  EXPECT_EQ(Prepare(*c, "http://h/", {}, &text, {}, {}, {formFile{"b", "n", "f"}}).second.Error(),
            "Cannot specify postBody and multipart form at the same time.");
  EXPECT_EQ(Prepare(*c, "http://h/", {{"Content-Type", "application/x-www-form-urlencoded"}}, &text, {}, {{"f", {"v"}}})
                .second.Error(),
            "Cannot specify postBody and x-www-form-urlencoded form at the same time.");

  HeaderParams form{{"Content-Type", "application/x-www-form-urlencoded"}};
  auto [f, ferr] = c->prepareRequest(Context::Background(), "http://h/", "POST", nullptr, form, {},
                                     {{"b", {"2 3"}}, {"a[x]", {"1"}}}, {});
  ASSERT_FALSE(ferr);
  // Form bodies are sorted by key like the query, but brackets in keys are escaped here and a
  // space becomes "+". The 16 bytes of this text are the Content-Length expected below.
  EXPECT_EQ(*f.Body, "a%5Bx%5D=1&b=2+3");
  EXPECT_EQ(f.Header.Get("Content-Length"), "16");
}

TEST(PrepareRequest, MultipartParts) {
  const auto c = Client();
  HeaderParams headers{{"Content-Type", "multipart/form-data"}};
  // Each formFile holds the content, the file name and the form field, in that order. Only the
  // first and last make a part: the second has no content and the third no file name. The
  // directory is cut from the file name and the quote in it is escaped.
  auto [req, err] = c->prepareRequest(Context::Background(), "http://h/", "POST", nullptr, headers, {}, {},
                                      {formFile{"CERT", "/tmp/dir/a\"b.pem", "certificate"},
                                       formFile{"", "skipped.pem", "x"}, formFile{"KEY", "", "certificate_key"},
                                       formFile{"K2", "key.pem", "certificate_key"}});
  ASSERT_FALSE(err);
  const std::string type = req.Header.Get("Content-Type");
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0U);
  // The boundary is taken from the header, since the body can only be compared exactly once it is
  // known.
  const std::string b = type.substr(type.find('=') + 1);
  EXPECT_EQ(b.size(), 60U);
  EXPECT_EQ(*req.Body, "--" + b + "\r\n" +
                           "Content-Disposition: form-data; name=\"certificate\"; filename=\"a\\\"b.pem\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\nCERT\r\n--" +
                           b + "\r\n" +
                           "Content-Disposition: form-data; name=\"certificate_key\"; filename=\"key.pem\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\nK2\r\n--" +
                           b + "--\r\n");

  // Only empty files: no part, but still a multipart body.
  HeaderParams h2;
  auto [onlyEmpty, err2] = c->prepareRequest(Context::Background(), "http://h/", "POST", nullptr, h2, {}, {},
                                             {formFile{"", "a.pem", "certificate"}});
  ASSERT_FALSE(err2);
  const std::string b2 = h2.at("Content-Type").substr(h2.at("Content-Type").find('=') + 1);
  // The closing delimiter brings its own leading line break. After a part it ends that part's
  // content, as after K2 above; with no part it opens the body.
  EXPECT_EQ(*onlyEmpty.Body, "\r\n--" + b2 + "--\r\n");

  // Form parameters: "@name" adds the file at the path.
  const std::string path = ::testing::TempDir() + "/upload.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before prepareRequest reads it.
  std::ofstream(path) << "FILE";
  HeaderParams h3{{"Content-Type", "multipart/form-data"}};
  auto [withFile, err3] = c->prepareRequest(Context::Background(), "http://h/", "POST", nullptr, h3, {},
                                            {{"@doc", {path}}, {"field", {"v"}}}, {});
  ASSERT_FALSE(err3);
  EXPECT_NE(withFile.Body->find(
                "name=\"doc\"; filename=\"upload.txt\"\r\nContent-Type: application/octet-stream\r\n\r\nFILE"),
            std::string::npos);
  // A plain field gets neither a file name nor a Content-Type line. Both parts are searched for
  // separately, so their order is not fixed by this test.
  EXPECT_NE(withFile.Body->find("Content-Disposition: form-data; name=\"field\"\r\n\r\nv"), std::string::npos);
  HeaderParams h4{{"Content-Type", "multipart/form-data"}};
  EXPECT_EQ(c->prepareRequest(Context::Background(), "http://h/", "POST", nullptr, h4, {}, {{"@doc", {"/no/such"}}}, {})
                .second.Error(),
            "open /no/such: No such file or directory");
}

// Counts the entries of /proc/self/fd, which exists on Linux. The iterator's own descriptor is
// counted in every call, so it cancels out when two results are compared.
size_t OpenDescriptors() {
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return static_cast<size_t>(std::distance(begin(fds), end(fds)));
}

TEST(Files, ClosedOnceWhenAskedOrWhenTheLastReferenceGoes) {
  const size_t before = OpenDescriptors();
  std::string name;
  {
    auto [file, err] = File::CreateTemp("FileTest");
    ASSERT_FALSE(err) << err.Error();
    // Copied out of the scope because the file outlives its File on disk and is opened again by
    // this name below.
    name = file->Name();
    EXPECT_FALSE(file->Write("abc"));
    // Writing leaves the position at the end, where ReadAll would find nothing.
    EXPECT_FALSE(file->Rewind());
    EXPECT_EQ(file->ReadAll().first, "abc");
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before) << "closed with its last reference";

  auto [file, err] = File::Open(name);
  ASSERT_FALSE(err) << err.Error();
  EXPECT_FALSE(file->Close());
  // The descriptor is released at once, although file still refers to the object. Later operations
  // fail with an error that names the operation and the file.
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_FALSE(file->Close()) << "a second close does nothing";
  EXPECT_EQ(file->ReadAll().second.Error(), "read " + name + ": file already closed");
  EXPECT_EQ(file->Write("x").Error(), "write " + name + ": file already closed");
  EXPECT_EQ(file->Rewind().Error(), "seek " + name + ": file already closed");
  std::filesystem::remove(name);
}

TEST(ParameterHelpers, PresenceTextsAndQueryForms) {
  EXPECT_TRUE(IsNil());
  EXPECT_TRUE(IsNil(nullptr));
  EXPECT_TRUE(IsNil(std::optional<std::vector<int>>()));
  EXPECT_FALSE(IsNil(std::optional<std::vector<int>>(std::vector<int>{})));
  EXPECT_FALSE(IsNil(0));
  EXPECT_FALSE(IsNil(std::string()));
  EXPECT_FALSE(IsNil(false));
  EXPECT_TRUE(IsNil(std::shared_ptr<int>()));
  // An array counts as nil when all its elements are zero, unlike a plain 0, false or empty
  // string; one nonzero element is enough to make it present.
  EXPECT_TRUE(IsNil(std::array<int, 2>{0, 0}));
  EXPECT_FALSE(IsNil(std::array<int, 2>{0, 1}));

  EXPECT_EQ(parameterValueToString(std::int64_t{42}, "id"), "42");
  EXPECT_EQ(parameterValueToString(std::int64_t{-5}, "id"), "-5");
  EXPECT_EQ(parameterValueToString(std::string("a b"), "id"), "a b");
  const auto leaf = std::make_shared<fixture::TestLeaf>(fixture::TestLeaf{
      .Name = "n", .Note = std::nullopt, .AdditionalProperties = {}});
  // For a model the second argument picks the property to read; for the plain values above it
  // leaves no trace in the text. An absent property gives "<nil>", a null pointer an empty text.
  EXPECT_EQ(parameterValueToString(leaf, "name"), "n");
  EXPECT_EQ(parameterValueToString(leaf, "note"), "<nil>");
  EXPECT_EQ(parameterValueToString(std::shared_ptr<int>(), "x"), "");

  Values q;
  // The "deepObject" style numbers the elements as ids[0] and ids[1], while "form" repeats the
  // bare key.
  parameterAddToHeaderOrQuery(q, "ids", std::vector<std::string>{"a", "b"}, "deepObject", "");
  parameterAddToHeaderOrQuery(q, "form", std::vector<std::string>{"a", "b"}, "form", "");
  parameterAddToHeaderOrQuery(q, "c", std::string("x"), "form", "csv");
  // With "csv" a second value is joined to the one already there, giving "x,y". Without it the
  // value is appended as a separate one, as the two calls for "f" show.
  parameterAddToHeaderOrQuery(q, "c", std::string("y"), "form", "csv");
  parameterAddToHeaderOrQuery(q, "m", std::map<std::string, std::string>{{"k", "v"}}, "form", "");
  parameterAddToHeaderOrQuery(q, "f", 1e6F, "form", "");
  parameterAddToHeaderOrQuery(q, "f", 0.1, "form", "");
  parameterAddToHeaderOrQuery(q, "b", true, "form", "");
  parameterAddToHeaderOrQuery(q, "n", nullptr, "form", "");
  parameterAddToHeaderOrQuery(q, "p", std::make_shared<std::string>("pointed"), "form", "");
  // 1500000000 nanoseconds are 1.5 seconds after the epoch; the fraction is written without
  // trailing zeros, as "01.5Z".
  parameterAddToHeaderOrQuery(q, "t", std::chrono::system_clock::time_point(std::chrono::nanoseconds(1500000000)),
                              "form", "");
  // A model spreads into one key per property, and the absent Note adds none, where
  // parameterValueToString gave "<nil>".
  parameterAddToHeaderOrQuery(q, "leaf", *leaf, "form", "");
  EXPECT_EQ(q, (Values{{"ids[0]", {"a"}},
                       {"ids[1]", {"b"}},
                       {"form", {"a", "b"}},
                       {"c", {"x,y"}},
                       {"m[k]", {"v"}},
                       {"f", {"1e+06", "0.1"}},
                       {"b", {"true"}},
                       {"n", {"null"}},
                       {"p", {"pointed"}},
                       {"t", {"1970-01-01T00:00:01.5Z"}},
                       {"leaf[name]", {"n"}}}));
  HeaderParams h{{"X", "old"}};
  // A header map holds one text per name, so the new value replaces "old" instead of being added
  // to it.
  parameterAddToHeaderOrQuery(h, "X", std::int64_t{7}, "simple", "");
  EXPECT_EQ(h.at("X"), "7");

  const fixture::Problem problem{.Title = "Oops", .Detail = "the detail", .AdditionalProperties = {}};
  EXPECT_EQ(formatErrorMessage("400 Bad Request", &problem), "400 Bad Request Oops (the detail)");
  const CreateCertificate400Response errorModel;
  // This model adds no title or detail, so only the status remains, with the spaces around it
  // trimmed.
  EXPECT_EQ(formatErrorMessage(" 400 Bad Request ", &errorModel), "400 Bad Request");

  EXPECT_EQ(reportError("hostID must be greater than 1").Error(), "hostID must be greater than 1");
  // The verbs take the arguments in order whatever their C++ type, and "%%" writes one percent
  // sign without using an argument.
  EXPECT_EQ(reportError("%v of %s is %d%%", "a", std::string("b"), 3).Error(), "a of b is 3%");
}

}  // namespace
