/*
 * Builds a workspace directory with a generated CLI configuration, then starts terraform there and
 * captures what it prints. The constructor has to finish first, because runs depend on the
 * configuration file and on the variables it puts in env_. Running plug-ins are found through
 * /proc, by matching their working directory with the workspace.
 */
#include "tests/support/terraform.h"

#include <fstream>
#include <sstream>

namespace testsupport {

std::filesystem::path BinaryDir() { return TESTSUPPORT_BINARY_DIR; }

LocalProvider QuorvaneProvider() { return {TESTSUPPORT_REGISTRY_ADDRESS, BinaryDir()}; }

TerraformWorkspace::TerraformWorkspace(const std::vector<LocalProvider>& providers) : env_(Environment::Inherit()) {
  std::ostringstream cli;
  // The direct block lets terraform fetch providers that are not overridden from their own
  // registries.
  cli << "provider_installation {\n  dev_overrides {\n";
  for (const auto& p : providers) cli << "    \"" << p.address << "\" = \"" << p.dir.string() << "\"\n";
  cli << "  }\n  direct {}\n}\n";
  dir_.Write("cli.tfrc", cli.str());
  // Unsetting the inherited variables keeps foreign log settings out, and keeps terraform from
  // attaching to a provider that is already running.
  env_.Set("TF_CLI_CONFIG_FILE", (dir_.Path() / "cli.tfrc").string())
      .Set("TF_IN_AUTOMATION", "1")
      .Set("CHECKPOINT_DISABLE", "1")
      .Set("TF_INPUT", "0")
      .Unset("TF_LOG")
      .Unset("TF_LOG_PATH")
      .Unset("TF_REATTACH_PROVIDERS");
}

void TerraformWorkspace::WriteConfig(const std::string& main_tf) const { dir_.Write("main.tf", main_tf); }

void TerraformWorkspace::WriteFile(const std::string& name, const std::string& content) const {
  dir_.Write(name, content);
}

RunResult TerraformWorkspace::Run(std::vector<std::string> args) const { return Run(std::move(args), env_); }

RunResult TerraformWorkspace::Run(std::vector<std::string> args, const Environment& env) const {
  std::vector<std::string> argv{"terraform"};
  // The subcommand has to come first, so {"plan"} becomes terraform plan -no-color.
  argv.insert(argv.end(), args.begin(), args.end());
  argv.emplace_back("-no-color");
  return testsupport::Run(argv, env, dir_.Path());
}

std::string TerraformWorkspace::ShowJson() const {
  return testsupport::Run({"terraform", "show", "-json", "-no-color"}, env_, dir_.Path()).out;
}

std::vector<int> TerraformWorkspace::Plugins(const std::string& program) const {
  std::vector<int> found;
  for (int pid : ProcessesNamed(program)) {
    std::error_code ec;
    // A process may exit after it was listed; the error code overload then skips it instead of
    // throwing.
    auto cwd = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
    if (!ec && cwd == Dir()) found.push_back(pid);
  }
  return found;
}

std::string RequiredProvidersBlock(const std::string& name, const std::string& address) {
  return "terraform {\n  required_providers {\n    " + name + " = {\n      source = \"" + address +
         "\"\n    }\n  }\n}\n";
}

}  // namespace testsupport
