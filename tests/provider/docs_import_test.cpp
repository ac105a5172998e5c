// The import blocks that the documentation pages show: each is valid beside
// its resource's example, and one imports a server's object in a plan.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/provider/server_fixture.h"

namespace acceptance {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = QUORVANE_SOURCE_DIR;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The import block of a resource's page; empty when it shows none.
std::string ImportBlock(const std::string& page) {
  std::smatch m;
  return std::regex_search(page, m, std::regex("```terraform\n(import \\{\n[^`]*\\}\n)```")) ? m[1].str() : "";
}

TEST(DocsImportBlocks, ValidateBesideTheExamples) {
  size_t validated = 0;
  for (const auto& page : fs::directory_iterator(kSource / "docs" / "resources")) {
    const std::string block = ImportBlock(ReadFile(page.path()));
    if (block.empty()) continue;
    const std::string type = "quorvane_" + page.path().stem().string();
    testsupport::TerraformWorkspace ws;
    ws.WriteConfig(testsupport::RequiredProvidersBlock() + "provider \"quorvane\" {}\n\n" +
                   ReadFile(kSource / "examples" / "resources" / type / "resource.tf") + "\n" + block);
    const auto r = ws.Run({"validate"});
    EXPECT_EQ(r.exit_code, 0) << page.path() << ":\n" << block << r.out << r.err;
    ++validated;
  }
  EXPECT_GE(validated, 7U);
}

// The proxy host page's block, with the id of a host that the server holds,
// imports it in a plan.
TEST_F(ServerAcceptance, DocsImportBlockImports) {
  const json host = Call("POST", "/api/nginx/proxy-hosts",
                         {{"domain_names", {"app.example.com"}},
                          {"forward_scheme", "http"},
                          {"forward_host", "10.0.0.12"},
                          {"forward_port", 8080}});
  std::string block = ImportBlock(ReadFile(kSource / "docs" / "resources" / "proxy_host.md"));
  block = std::regex_replace(block, std::regex("id = \"[^\"]*\""), "id = \"" + host["id"].dump() + "\"");
  Config(ReadFile(kSource / "examples" / "resources" / "quorvane_proxy_host" / "resource.tf") + "\n" + block);
  const auto plan = Tf({"plan"});
  EXPECT_NE(plan.out.find("Plan: 1 to import"), std::string::npos) << block << plan.out;
}

}  // namespace
}  // namespace acceptance
