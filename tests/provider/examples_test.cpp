// Every example configuration is valid for the provider's schemas and in
// terraform's canonical format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/terraform.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The examples of components: one folder per resource, data source and
// ephemeral resource, each validated alone against an empty provider block.
TEST(Examples, EveryComponentExampleValidates) {
  const fs::path root = fs::path(QUORVANE_SOURCE_DIR) / "examples";
  size_t validated = 0;
  for (const char* group : {"resources", "data-sources", "ephemeral-resources"}) {
    for (const auto& folder : fs::directory_iterator(root / group)) {
      std::string config;
      for (const auto& file : fs::directory_iterator(folder.path())) {
        if (file.path().extension() == ".tf") config += ReadFile(file.path()) + "\n";
      }
      ASSERT_FALSE(config.empty()) << folder.path();
      testsupport::TerraformWorkspace ws;
      ws.WriteConfig(testsupport::RequiredProvidersBlock() + "provider \"quorvane\" {}\n\n" + config);
      const auto r = ws.Run({"validate"});
      EXPECT_EQ(r.exit_code, 0) << folder.path() << ":\n" << r.out << r.err;
      ++validated;
    }
  }
  EXPECT_GE(validated, 10U);
}

TEST(Examples, AreFormatted) {
  const fs::path root = fs::path(QUORVANE_SOURCE_DIR) / "examples";
  const auto r = testsupport::Run({"terraform", "fmt", "-check", "-recursive", "-diff", "-no-color", root.string()},
                                  testsupport::Environment::Inherit());
  EXPECT_EQ(r.exit_code, 0) << "not formatted (terraform fmt -recursive examples):\n" << r.out << r.err;
}

}  // namespace
