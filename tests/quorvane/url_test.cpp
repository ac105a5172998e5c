// Path-segment escaping, query encoding, URL parsing and path joining.
#include <gtest/gtest.h>

#include "quorvane/url.h"

namespace {

using namespace quorvane;

// Checks the URL helpers from escaping up to reference resolution. ParseURL yields a URL and an
// error, and the later tests build on it: they parse a text, apply an operation such as JoinPath
// or ResolveReference, and compare String() with the expected text. Escapes in a path have to
// survive these steps, and passwords must not show up in parse errors or redacted forms.
TEST(Escaping, PathSegmentsAndQueryComponents) {
  EXPECT_EQ(PathEscape("a b/c"), "a%20b%2Fc");
  EXPECT_EQ(PathEscape("AZaz09-_.~$&+:=@"), "AZaz09-_.~$&+:=@");
  // Escaping goes byte by byte, so the two UTF-8 bytes of one character give two escapes.
  EXPECT_EQ(PathEscape(";,?#%\"\xC3\xA9"), "%3B%2C%3F%23%25%22%C3%A9");
  // A space becomes "+" in a query, so a literal "+" has to be written as %2B. In a path segment
  // "+" stays as it is.
  EXPECT_EQ(QueryEscape("a b+c,d~"), "a+b%2Bc%2Cd~");
  EXPECT_EQ(EncodeQuery({{"expand", {"clients,items"}}}), "expand=clients%2Citems");
  EXPECT_EQ(EncodeQuery({{"expand", {""}}}), "expand=");
  // Keys come out in byte order, where "B" (0x42) sorts before "a" (0x61). Values under one key
  // keep their given order, so 2 stays ahead of 1.
  EXPECT_EQ(EncodeQuery({{"b", {"2", "1"}}, {"a", {"x"}}, {"B", {"y"}}}), "B=y&a=x&b=2&b=1");
  EXPECT_EQ(EncodeQuery({}), "");
}

TEST(ParseURL, ErrorsOfReferencesThatDoNotParse) {
  struct Case {
    const char* in;
    const char* error;
  };
  // The message quotes the input with the password masked and control characters escaped. "1a:b"
  // has no scheme, as a scheme cannot start with a digit, so it is read as a relative path whose
  // first segment holds a colon.
  const Case cases[] = {
      {"http://[::1", R"(parse "http://[::1": missing ']' in host)"},
      {"http://host:port", R"(parse "http://host:port": invalid port ":port" after host)"},
      {"http://[::1]x", R"(parse "http://[::1]x": invalid port "x" after host)"},
      {"::1", R"(parse "::1": missing protocol scheme)"},
      {"http://h/%zz", R"(parse "http://h/%zz": invalid URL escape "%zz")"},
      {"http://h o/", R"(parse "http://h o/": invalid character " " in host name)"},
      {"1a:b", R"(parse "1a:b": first path segment in URL cannot contain colon)"},
      {"http://h/\n", R"(parse "http://h/\x0a": net/url: invalid control character in URL)"},
      {"http://admin:s3cret@h:port/", R"(parse "http://admin:xxxxx@h:port/": invalid port ":port" after host)"},
      {"http://admin:s3cret@h/#%zz", R"(parse "http://admin:xxxxx@h/#%zz": invalid URL escape "%zz")"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseURL(c.in).second.Error(), c.error) << c.in;
  for (const char* ok : {"", "relative/path", "http://user:p%40ss@h:8080/p?q=1#f", "HTTP://H/", "mailto:x"}) {
    EXPECT_FALSE(ParseURL(ok).second) << ok;
  }
}

TEST(ParseURL, PartsAndTextForm) {
  auto [u, err] = ParseURL("HTTPS://user:p%40ss@[::1]:8443/a%2Fb/c?x=1&y#frag");
  ASSERT_FALSE(err);
  EXPECT_EQ(u.Scheme, "https");
  EXPECT_EQ(u.Host, "[::1]:8443");
  EXPECT_EQ(u.Hostname(), "::1");
  EXPECT_EQ(u.Port(), "8443");
  // Path is decoded, so the escaped slash looks like a separator here. Only EscapedPath still
  // tells the segment "a/b" from two segments.
  EXPECT_EQ(u.Path, "/a/b/c");
  EXPECT_EQ(u.EscapedPath(), "/a%2Fb/c");
  EXPECT_EQ(u.RawQuery, "x=1&y");
  // A key without "=" is kept with one empty value.
  EXPECT_EQ(u.Query(), (Values{{"x", {"1"}}, {"y", {""}}}));
  EXPECT_EQ(u.String(), "https://user:p%40ss@[::1]:8443/a%2Fb/c?x=1&y#frag");
  EXPECT_EQ(ParseURL("http://h:80").first.Port(), "80");
  // No default port is filled in from the scheme.
  EXPECT_EQ(ParseURL("http://h").first.Port(), "");
}

TEST(RedactURL, OnlyTheUserinfoPasswordIsReplaced) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only the authority is searched, which starts after "//" and ends at the next "/" or "?". An
  // "@" further on, or in a text without "//", is left alone. An empty password after the colon is
  // masked as well.
  const Case cases[] = {
      {"http://admin:s3cret@h:81/api?x=1", "http://admin:xxxxx@h:81/api?x=1"},
      {"http://admin:@h", "http://admin:xxxxx@h"},
      {"//admin:s3cret@h/p", "//admin:xxxxx@h/p"},
      {"http://admin:p@ss@h/a@b:c?d@e:f", "http://admin:xxxxx@h/a@b:c?d@e:f"},  // the last "@" of the authority
      {"http://admin@h/p", "http://admin@h/p"},
      {"http://h/admin:s3cret@x", "http://h/admin:s3cret@x"},
      {"http://h?admin:s3cret@x", "http://h?admin:s3cret@x"},
      {"http:///admin:s3cret@x", "http:///admin:s3cret@x"},
      {"mailto:admin:s3cret@h", "mailto:admin:s3cret@h"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactURL(c.in), c.out) << c.in;
  const URL u = ParseURL("https://user:p%40ss%3A@[::1]:8443/a?x#f").first;
  EXPECT_EQ(u.Redacted(), "https://user:xxxxx@[::1]:8443/a?x#f");
  // String() still carries the password in its original escaped form, so output meant for logs
  // needs Redacted().
  EXPECT_EQ(u.String(), "https://user:p%40ss%3A@[::1]:8443/a?x#f");
  EXPECT_EQ(ParseURL("https://user@h/").first.Redacted(), "https://user@h/");
}

TEST(JoinPath, JoinsWithOneSlashAndCleans) {
  struct Case {
    const char* base;
    const char* joined;
  };
  // For "//x/./y/../z" the double slash collapses, "." drops out and ".." removes y, leaving /x/z
  // before api is added. A ".." at the root has nothing to remove and vanishes. Query and fragment
  // stay behind the joined path.
  const Case cases[] = {
      {"http://h", "http://h/api"},
      {"http://h/", "http://h/api"},
      {"http://h:8080/base", "http://h:8080/base/api"},
      {"http://h/base/", "http://h/base/api"},
      {"http://h//x/./y/../z", "http://h/x/z/api"},
      {"http://h/../..", "http://h/api"},
      {"http://h/b?x=1#f", "http://h/b/api?x=1#f"},
      {"http://h/a%2Fb", "http://h/a%2Fb/api"},
      {"", "api"},
  };
  for (const auto& c : cases) {
    auto [u, err] = ParseURL(c.base);
    ASSERT_FALSE(err) << c.base;
    EXPECT_EQ(u.JoinPath({"api"}).String(), c.joined) << c.base;
  }
  EXPECT_EQ(CleanPath(""), ".");
  // The first ".." cancels "a". The second has nothing left to cancel and stays, because the path
  // is not rooted. The trailing slash is dropped.
  EXPECT_EQ(CleanPath("a/../../b/"), "../b");
  EXPECT_EQ(CleanPath("/a/./b//c/.."), "/a/b");
}

// The examples of RFC 3986, 5.4, and the absolute targets of redirects.
TEST(ResolveReference, ReferencesAgainstABase) {
  struct Case {
    const char* ref;
    const char* resolved;
  };
  // A relative path replaces what follows the last slash of the base, so "g" takes the place of
  // "d;p". An empty path keeps the base path, and the base query too unless the reference brings
  // its own. "g;x=1" counts as one segment, which the ".." after it removes whole.
  const Case cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"https://other:8443/x/../y?z", "https://other:8443/y?z"},
      {"//user:pw@other/api", "http://user:pw@other/api"},
      {"/a%2Fb", "http://a/a%2Fb"},
  };
  const URL base = ParseURL("http://a/b/c/d;p?q").first;
  for (const auto& c : cases) {
    auto [ref, err] = ParseURL(c.ref);
    ASSERT_FALSE(err) << c.ref;
    EXPECT_EQ(base.ResolveReference(ref).String(), c.resolved) << c.ref;
  }
}

}  // namespace
