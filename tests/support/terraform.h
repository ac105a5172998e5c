// Runs the real terraform CLI in a scratch directory against locally built
// providers, installed through dev_overrides in a generated CLI configuration.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"

namespace testsupport {

// The directory the project's binaries are built into.
std::filesystem::path BinaryDir();

// One provider served from a local directory: its registry address
// (host/namespace/type) and the directory holding terraform-provider-<type>.
struct LocalProvider {
  std::string address;
  std::filesystem::path dir;
};

// The provider of this project as the build produces it.
LocalProvider QuorvaneProvider();

class TerraformWorkspace {
 public:
  explicit TerraformWorkspace(const std::vector<LocalProvider>& providers = {QuorvaneProvider()});

  [[nodiscard]] const std::filesystem::path& Dir() const { return dir_.Path(); }
  // Environment of every terraform run; tests may add variables.
  Environment& Env() { return env_; }

  // Replaces the configuration (main.tf) of the workspace.
  void WriteConfig(const std::string& main_tf) const;
  void WriteFile(const std::string& name, const std::string& content) const;

  // terraform <args...> -no-color in the workspace.
  RunResult Run(std::vector<std::string> args) const;
  RunResult Run(std::vector<std::string> args, const Environment& env) const;

  // The state as terraform shows it: `terraform show -json`.
  [[nodiscard]] std::string ShowJson() const;

  // Pids of the live plug-in processes that terraform started here (their
  // working directory is the workspace).
  [[nodiscard]] std::vector<int> Plugins(const std::string& program = "terraform-provider-quorvane") const;

 private:
  TempDir dir_;
  Environment env_;
};

// A terraform block requiring the project's provider, for configurations.
std::string RequiredProvidersBlock(const std::string& name = "quorvane",
                                   const std::string& address = QuorvaneProvider().address);

}  // namespace testsupport
