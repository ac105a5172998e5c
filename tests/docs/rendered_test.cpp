// The committed pages as a user sees them: rendered to HTML by cmark, after
// the front matter that documentation sites read and strip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDocs = fs::path(QUORVANE_SOURCE_DIR) / "docs";

// The page's HTML; raw HTML (the anchors) is kept.
std::string Render(const fs::path& page) {
  std::ifstream in(page, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  EXPECT_EQ(text.rfind("---\n", 0), 0U) << page << " has no front matter";
  const auto end = text.find("\n---\n", 3);
  EXPECT_NE(end, std::string::npos) << page << ": front matter not closed";
  if (end != std::string::npos) text.erase(0, end + 5);

  const testsupport::TempDir dir;
  dir.Write("page.md", text);
  const auto r = testsupport::Run({"cmark", "--unsafe", (dir.Path() / "page.md").string()},
                                  testsupport::Environment::Inherit());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

void ExpectParts(const fs::path& page, const std::vector<std::string>& parts) {
  const std::string html = Render(kDocs / page);
  for (const auto& part : parts) EXPECT_NE(html.find(part), std::string::npos) << page << ": " << part << "\n" << html;
}

TEST(RenderedDocs, ProxyHostResource) {
  ExpectParts(
      "resources/proxy_host.md",
      {"<h1>quorvane_proxy_host (Resource)</h1>", "<h2>Example Usage</h2>",
       "<pre><code class=\"language-terraform\">resource &quot;quorvane_proxy_host&quot;", "<h2>Schema</h2>",
       "<h3>Required</h3>", "<h3>Optional</h3>", "<h3>Read-Only</h3>", "<li><code>locations</code> (Attributes Set)",
       "<a href=\"#nestedatt--locations\">", "<a id=\"nestedatt--locations\"></a>",
       "<h3>Nested Schema for <code>locations</code></h3>",
       "Allowed values: <code>&quot;http&quot;</code>, <code>&quot;https&quot;</code>.",
       "Between <code>1</code> and <code>65535</code>.", "<h2>Import</h2>",
       "<pre><code class=\"language-terraform\">import {\n  to = quorvane_proxy_host.app\n  id = &quot;42&quot;\n}",
       "<pre><code class=\"language-shell\">"});
}

TEST(RenderedDocs, UserTokenEphemeralResource) {
  ExpectParts("ephemeral-resources/user_token.md",
              {"<h1>quorvane_user_token (Ephemeral Resource)</h1>", "<h2>Example Usage</h2>",
               "<pre><code class=\"language-terraform\">",
               "ephemeral &quot;quorvane_user_token&quot; &quot;current&quot; {}", "<h2>Schema</h2>",
               "<h3>Read-Only</h3>", "<li><code>token</code> (String, Sensitive)"});
}

// What an import cannot know is said on the page; a resource that cannot be
// imported says so.
TEST(RenderedDocs, ImportSections) {
  ExpectParts("resources/access_list.md", {"<h2>Import</h2>", "after an import every password in"});
  ExpectParts("resources/settings.md", {"<h2>Import</h2>\n<p>This resource cannot be imported.</p>"});
}

// The provider page says how to install the provider and which variables
// replace the system's certificate authorities.
TEST(RenderedDocs, ProviderPage) {
  ExpectParts("index.md", {"<h1>quorvane Provider</h1>", "<h2>Installation</h2>",
                           "<pre><code class=\"language-shell\">cmake --install build --prefix ~/.terraform.d\n",
                           "terraform providers lock -fs-mirror=", "<h2>HTTPS servers</h2>",
                           "<code>SSL_CERT_FILE</code>", "<code>SSL_CERT_DIR</code>", "<h2>Example Usage</h2>"});
}

// Every link into a page leads to an anchor of that page, nested schemas
// inside nested schemas too.
TEST(RenderedDocs, EveryAnchorLinkResolves) {
  const std::regex href("href=\"#([^\"]+)\"");
  const std::regex id("id=\"([^\"]+)\"");
  size_t pages = 0;
  size_t links = 0;
  for (const auto& e : fs::recursive_directory_iterator(kDocs)) {
    if (e.path().extension() != ".md") continue;
    ++pages;
    const std::string html = Render(e.path());
    std::set<std::string> ids;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator(); ++it) {
      ids.insert((*it)[1]);
    }
    for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it) {
      ++links;
      EXPECT_EQ(ids.count((*it)[1]), 1U) << e.path() << ": no anchor " << (*it)[1];
    }
  }
  EXPECT_GE(pages, 27U);
  EXPECT_GT(links, 0U);
}

}  // namespace
