// Provider configuration in process: environment fallbacks, the URL and
// credential checks, the token request and the provider data it publishes,
// and the configure helpers of the components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "internal/provider/helpers.h"
#include "internal/provider/provider.h"
#include "tests/quorvane/capture.h"

namespace {

namespace fw = platform::framework;
namespace values = platform::values;
using internal::provider::ProviderData;
using internal::provider::QuorvaneProvider;

// A local server that answers POST .../tokens with the token reply the test
// sets and every GET with a health record, and records what it received.
class FakeQuorvane {
 public:
  struct Seen {
    std::string path;
    std::string body;
    std::string authorization;  // "<none>" when the request had none
    std::string contentType;
    std::string accept;
  };

  // The path is appended as given, so "/base/" keeps its trailing slash and the provider under
  // test has to do the joining.
  std::string URL(const std::string& path = "") const { return capture.URL() + path; }

  // The requests since the last Clear.
  std::vector<Seen> Requests() const {
    std::vector<Seen> out;
    const auto raw = capture.Requests();
    // The capture server keeps its full list, so reading starts at skip. After three captured
    // requests and a Clear, the fourth one comes out as element 0.
    for (size_t i = skip; i < raw.size(); ++i) {
      const auto r = quorvane_test::Parse(raw[i]);
      // The target sits between the first two spaces. In "POST /api/tokens HTTP/1.1" the first
      // space is at index 4, so from is 5; the next is at 16, and the 11 characters between are
      // "/api/tokens".
      const size_t from = r.line.find(' ') + 1;
      out.push_back({r.line.substr(from, r.line.find(' ', from) - from), r.body,
                     quorvane_test::HeaderValue(r, "Authorization"), quorvane_test::HeaderValue(r, "Content-Type"),
                     quorvane_test::HeaderValue(r, "Accept")});
    }
    return out;
  }
  // Nothing is erased here. The start moves to the current end, so requests made before this call
  // drop out of Requests.
  void Clear() { skip = capture.Requests().size(); }
  void AnswerTokenWith(std::string statusLine, std::string body) {
    // Answer reads both strings under the same mutex, so a reply never pairs a new status with an
    // old body.
    std::lock_guard lock(mu);
    tokenStatus = std::move(statusLine);
    tokenBody = std::move(body);
  }

 private:
  std::string Answer(const std::string& raw) {
    // rfind with position 0 can match at the start alone, which makes this a prefix test. The path
    // is not looked at: a POST to any target gets the token reply, and the tests check the target
    // themselves.
    if (raw.rfind("POST ", 0) == 0) {
      std::lock_guard lock(mu);
      return quorvane_test::CaptureServer::JSON(tokenStatus, tokenBody);
    }
    return quorvane_test::CaptureServer::JSON("HTTP/1.1 200 OK",
                                              R"({"status":"OK","version":{"major":1,"minor":2,"revision":3}})");
  }

  std::mutex mu;
  std::string tokenStatus = "HTTP/1.1 200 OK";
  std::string tokenBody = R"({"expires":"2030-01-01T00:00:00.000Z","token":"tok-123"})";
  size_t skip = 0;
  // Keep this member last. Its callback uses mu, tokenStatus and tokenBody, so they must be
  // constructed before the server can call back, and reverse destruction takes the server down
  // before them.
  quorvane_test::CaptureServer capture{[this](const std::string& raw) { return Answer(raw); }};
};

// Sets or clears an environment variable for the length of a test.
class ScopedEnv {
 public:
  // The name is kept as a bare pointer and used again in the destructor, so it must outlive the
  // object; string literals do. A null value means unset.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, because setenv or unsetenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Objects for the same variable may be nested: destroyed in reverse order, the inner one puts
  // back what the outer one had set.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  // nullopt means the variable did not exist, which is kept apart from one that was set to an
  // empty string.
  std::optional<std::string> old_;
};

// An absent field becomes a null config value while "" stays a known empty string, so tests can
// feed the provider both kinds of missing value.
struct Block {
  std::optional<std::string> url, username, password;
};

class Configure : public ::testing::Test {
 protected:
  // Runs Configure with the given block (null where absent).
  fw::provider::ConfigureResponse Run(const Block& b) {
    QuorvaneProvider provider("1.4.0");
    fw::provider::SchemaResponse schema;
    // The schema has to be read first, since its object type is what the config value below is
    // built with.
    provider.Schema(ctx, {}, schema);
    auto str = [](const std::optional<std::string>& s) {
      return s ? values::Value::String(*s) : values::Value::Null(values::Type::String());
    };
    fw::provider::ConfigureRequest req;
    req.Config = fw::tfsdk::Config(values::Value::Object(schema.Schema.ObjectType(), {{"url", str(b.url)},
                                                                                      {"username", str(b.username)},
                                                                                      {"password", str(b.password)}}));
    fw::provider::ConfigureResponse resp;
    provider.Configure(ctx, req, resp);
    // The provider is local to this function, so the data published in the response has to stay
    // usable after the provider is gone.
    return resp;
  }

  static std::vector<std::string> Summaries(const fw::diag::Diagnostics& d) {
    std::vector<std::string> out;
    // With a path the text reads "summary @path: detail", without one "summary: detail", so a
    // comparison also shows whether an error is tied to an attribute.
    for (const auto& x : d) out.push_back(x.summary + (x.path ? " @" + x.path->String() : "") + ": " + x.detail);
    return out;
  }

  // These three clear the variables before the test body runs, so a value set on the developer's
  // machine cannot stand in for one that a test leaves out. The destructors restore them.
  ScopedEnv noUrl{"QUORVANE_URL", nullptr};
  ScopedEnv noUser{"QUORVANE_USERNAME", nullptr};
  ScopedEnv noPassword{"QUORVANE_PASSWORD", nullptr};
  fw::Context ctx;
  FakeQuorvane server;
};

TEST_F(Configure, AuthenticatesAndPublishesOneProviderDataToAllComponents) {
  // The password holds <, > and & so that the body check below covers their escaping.
  auto resp = Run({server.URL(), "admin@example.com", "pa<ss>&"});
  ASSERT_TRUE(resp.Diagnostics.empty()) << ::testing::PrintToString(Summaries(resp.Diagnostics));
  auto data = std::any_cast<ProviderData>(resp.ResourceData);
  ASSERT_TRUE(data);
  // The handles are compared, not the contents: the three component kinds must share one object.
  EXPECT_EQ(std::any_cast<ProviderData>(resp.DataSourceData), data);
  EXPECT_EQ(std::any_cast<ProviderData>(resp.EphemeralResourceData), data);
  // The pointer form of any_cast gives null on a missing value or another type instead of
  // throwing, and the assertion below stops the test before the dereference.
  const auto* token = std::any_cast<std::string>(data->Auth.Value(quorvane::ContextAccessToken));
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(*token, "tok-123");

  auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1U);
  const auto& sent = seen[0];
  EXPECT_EQ(sent.path, "/api/tokens");
  EXPECT_EQ(sent.body, "{\"identity\":\"admin@example.com\",\"secret\":\"pa\\u003css\\u003e\\u0026\"}\n");
  // No token exists yet at this point, so the request must go out without the header.
  EXPECT_EQ(sent.authorization, "<none>");
  EXPECT_EQ(sent.contentType, "application/json");
  EXPECT_EQ(sent.accept, "application/json");

  // Later calls carry the token.
  auto health = data->Client->PublicAPI.Health(data->Auth).Execute();
  ASSERT_FALSE(health.err) << health.err.Error();
  seen = server.Requests();
  // There was no Clear in between, so the token request is still element 0 and the health call is
  // element 1.
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[1].path, "/api/");
  EXPECT_EQ(seen[1].authorization, "Bearer tok-123");
}

TEST_F(Configure, BaseURLJoinsApiToTheConfiguredPath) {
  // The last case shows the path being cleaned: the double slash collapses, "b/.." cancels out,
  // and "/a/c" is left before "/api/tokens" is added.
  for (const auto& [path, want] : std::vector<std::pair<std::string, std::string>>{{"", "/api/tokens"},
                                                                                   {"/", "/api/tokens"},
                                                                                   {"/base", "/base/api/tokens"},
                                                                                   {"/base/", "/base/api/tokens"},
                                                                                   {"/a//b/../c", "/a/c/api/tokens"}}) {
    // Without this the count below would include the token requests of earlier cases.
    server.Clear();
    auto resp = Run({server.URL(path), "u", "p"});
    EXPECT_TRUE(resp.Diagnostics.empty()) << path;
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1U) << path;
    EXPECT_EQ(seen[0].path, want) << path;
  }
}

TEST_F(Configure, EnvironmentFillsEmptyValuesOnly) {
  // This lies on top of the fixture's cleared variable. setenv copies the text, so the temporary
  // string may die at the end of the statement.
  ScopedEnv url("QUORVANE_URL", server.URL().c_str());
  ScopedEnv user("QUORVANE_USERNAME", "env-user");
  ScopedEnv password("QUORVANE_PASSWORD", "env-pass");
  // The empty username counts as missing just like the null url and password, so all three come
  // from the environment.
  auto resp = Run({std::nullopt, "", std::nullopt});
  ASSERT_TRUE(resp.Diagnostics.empty());
  ASSERT_EQ(server.Requests().size(), 1U);
  EXPECT_EQ(server.Requests()[0].body, "{\"identity\":\"env-user\",\"secret\":\"env-pass\"}\n");

  server.Clear();
  // The variables are still set here, which proves that values in the block win over them.
  resp = Run({server.URL(), "block-user", "block-pass"});
  ASSERT_TRUE(resp.Diagnostics.empty());
  EXPECT_EQ(server.Requests().at(0).body, "{\"identity\":\"block-user\",\"secret\":\"block-pass\"}\n");
}

TEST_F(Configure, CredentialAndURLErrors) {
  // One value is null and the other empty. Both errors arrive in a single run, username first, so
  // the check does not stop at the first missing credential.
  auto both = Run({server.URL(), std::nullopt, ""});
  EXPECT_EQ(Summaries(both.Diagnostics),
            (std::vector<std::string>{"Username is required @username: Please provide a username value",
                                      "Password is required @password: Please provide a password value"}));
  EXPECT_FALSE(both.ResourceData.has_value());

  // A URL that does not parse is reported alone.
  auto bad = Run({"http://[::1", std::nullopt, std::nullopt});
  EXPECT_EQ(Summaries(bad.Diagnostics),
            (std::vector<std::string>{"Url is required @url: Please provide a valid url value"}));
  // This covers both runs above: bad input is rejected before anything is sent.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Configure, TokenReplies) {
  struct Case {
    std::string status;
    std::string body;
    std::string detail;  // empty: success
    std::string token;
  };
  // Failures cover an error status, a reply lacking a required property, and three successful
  // replies without a usable token: empty body, JSON null and empty string. The last case shows
  // that 201 is accepted as well as 200.
  for (const auto& c : std::vector<Case>{
           {"HTTP/1.1 401 Unauthorized", R"({"error":"no"})", "401 Unauthorized", ""},
           {"HTTP/1.1 200 OK", R"({"token":"t"})", "no value given for required property expires", ""},
           {"HTTP/1.1 200 OK", "", "the reply holds no token", ""},
           {"HTTP/1.1 200 OK", "null", "the reply holds no token", ""},
           {"HTTP/1.1 200 OK", R"({"expires":"2030-01-01T00:00:00.000Z","token":""})", "the reply holds no token", ""},
           {"HTTP/1.1 201 Created", R"({"expires":"2030-01-01T00:00:00.000Z","token":"t"})", "", "t"},
       }) {
    server.AnswerTokenWith(c.status, c.body);
    auto resp = Run({server.URL(), "u", "p"});
    if (!c.detail.empty()) {
      // The expected text has no "@path" part, because a failed token request is not tied to one
      // attribute.
      EXPECT_EQ(Summaries(resp.Diagnostics),
                (std::vector<std::string>{"Failed to authenticate with the Quorvane API: " + c.detail}))
          << c.body;
      EXPECT_FALSE(resp.ResourceData.has_value());
      // A failed run publishes no data, so the cast below would throw.
      continue;
    }
    ASSERT_TRUE(resp.Diagnostics.empty()) << c.body;
    auto data = std::any_cast<ProviderData>(resp.ResourceData);
    EXPECT_EQ(*std::any_cast<std::string>(data->Auth.Value(quorvane::ContextAccessToken)), c.token) << c.body;
  }
}

TEST_F(Configure, EmptyURLFailsAsAnAuthenticationError) {
  auto resp = Run({std::nullopt, "u", "p"});
  ASSERT_EQ(resp.Diagnostics.size(), 1U);
  EXPECT_EQ(resp.Diagnostics[0].summary, "Failed to authenticate with the Quorvane API");
  EXPECT_FALSE(resp.Diagnostics[0].path.has_value());
}

TEST(ConfigureHelpers, NoDataOtherTypeAndProviderData) {
  fw::Context ctx;
  fw::component::ConfigureResponse resp;
  // An empty any means there is no provider data yet. That gives null without a diagnostic, so
  // resp can be reused for the next call.
  EXPECT_EQ(internal::provider::resourceConfigure(ctx, std::any(), resp), nullptr);
  EXPECT_TRUE(resp.Diagnostics.empty());

  auto data = std::make_shared<internal::provider::QuorvaneProviderData>();
  EXPECT_EQ(internal::provider::dataSourceConfigure(ctx, std::any(data), resp), data);
  EXPECT_TRUE(resp.Diagnostics.empty());

  struct Case {
    // A plain function pointer lets one loop body drive the three helpers, so their signatures
    // have to stay identical.
    ProviderData (*helper)(const fw::Context&, const std::any&, fw::component::ConfigureResponse&);
    std::string summary;
  };
  for (const auto& c :
       {Case{internal::provider::resourceConfigure, "Unexpected Resource Configure Type"},
        Case{internal::provider::dataSourceConfigure, "Unexpected Data Source Configure Type"},
        Case{internal::provider::ephemeralResourceConfigure, "Unexpected Ephemeral Resource Configure Type"}}) {
    // A fresh response per helper keeps the count of one diagnostic meaningful.
    fw::component::ConfigureResponse other;
    EXPECT_EQ(c.helper(ctx, std::any(42), other), nullptr);
    ASSERT_EQ(other.Diagnostics.size(), 1U);
    EXPECT_EQ(other.Diagnostics[0].summary, c.summary);
    // The detail names the type found in the any, int for 42, and is the same for all three
    // helpers; the summary alone tells them apart.
    EXPECT_EQ(other.Diagnostics[0].detail,
              "Expected *QuorvaneProviderData, got: int. Please report this issue to the provider developers.");
  }
}

TEST(ProviderDefinition, MetadataListsAndFactory) {
  fw::Context ctx;
  auto factory = internal::provider::New("1.4.0");
  auto a = factory();
  auto b = factory();
  // The factory must build a new provider on each call rather than hand out a shared one.
  EXPECT_NE(a.get(), b.get());
  fw::provider::MetadataResponse meta;
  a->Metadata(ctx, {}, meta);
  EXPECT_EQ(meta.TypeName, "quorvane");
  EXPECT_EQ(meta.Version, "1.4.0");
  auto* q = dynamic_cast<QuorvaneProvider*>(a.get());
  // The cast gives null if the factory built some other type, so this guards the calls below.
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->Functions(ctx).empty());
  EXPECT_EQ(q->EphemeralResources(ctx).size(), 1U);
}

// The type names of a list's components, in the list's order.
template <class Factory>
std::vector<std::string> TypeNames(const std::vector<Factory>& factories) {
  std::vector<std::string> names;
  for (const auto& make : factories) {
    fw::component::MetadataResponse resp;
    // The component is a temporary that dies with this statement; the name survives in resp.
    make()->Metadata(fw::Context(), {.ProviderTypeName = "quorvane"}, resp);
    names.push_back(resp.TypeName);
  }
  return names;
}

// The lists keep one order, the same on every call; that every component is
// there, the schema that terraform reads shows.
TEST(ProviderDefinition, ListsInTheirOrder) {
  using Names = std::vector<std::string>;
  // The names stand in alphabetical order. A new resource needs its entry here, or the comparison
  // below fails.
  const Names resources{"quorvane_access_list",
                        "quorvane_certificate_custom",
                        "quorvane_certificate_letsencrypt",
                        "quorvane_dead_host",
                        "quorvane_proxy_host",
                        "quorvane_redirection_host",
                        "quorvane_settings",
                        "quorvane_stream"};
  const Names dataSources{"quorvane_access_list",      "quorvane_access_lists",
                          "quorvane_certificate",      "quorvane_certificates",
                          "quorvane_dead_host",        "quorvane_dead_hosts",
                          "quorvane_proxy_host",       "quorvane_proxy_hosts",
                          "quorvane_redirection_host", "quorvane_redirection_hosts",
                          "quorvane_settings",         "quorvane_stream",
                          "quorvane_streams",          "quorvane_user",
                          "quorvane_user_me",          "quorvane_users",
                          "quorvane_version"};
  // The names of `order` that `names` holds, in that order.
  const auto inOrder = [](const Names& order, const Names& names) {
    Names out;
    for (const auto& n : order) {
      // Walking order rather than names puts the result in the expected sequence and yields a name
      // once, even if names holds it twice.
      if (std::find(names.begin(), names.end(), n) != names.end()) out.push_back(n);
    }
    return out;
  };
  fw::Context ctx;
  QuorvaneProvider p("1.4.0");
  const Names r = TypeNames(p.Resources(ctx));
  const Names d = TypeNames(p.DataSources(ctx));
  // A missing component passes here, but a wrong order, a duplicate or an unlisted name fails. For
  // example, {stream, settings} comes back from inOrder as {settings, stream} and differs.
  EXPECT_EQ(r, inOrder(resources, r));
  EXPECT_EQ(d, inOrder(dataSources, d));
  EXPECT_EQ(TypeNames(p.EphemeralResources(ctx)), Names{"quorvane_user_token"});
  // A second call on the same provider must give the same sequence again.
  EXPECT_EQ(TypeNames(p.Resources(ctx)), r);
  EXPECT_EQ(TypeNames(p.DataSources(ctx)), d);
}

}  // namespace
