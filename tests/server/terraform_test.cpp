// The stub plug-in under the real terraform CLI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "tests/server/stub_plugin.h"
#include "tests/support/terraform.h"

namespace {

using testsupport::Environment;
using testsupport::TerraformWorkspace;

// The data source has no arguments that could be unknown, so terraform reads it while planning and
// the plan already shows a real pid.
const std::string kConfig = testsupport::RequiredProvidersBlock("stub", stubtest::kStubAddress) +
                            "provider \"stub\" {}\n"
                            "data \"stub_process\" \"this\" {}\n"
                            "output \"pid\" { value = data.stub_process.this.pid }\n";

// A workspace with the stub installed and the configuration above.
struct StubWorkspace : TerraformWorkspace {
  // The workspace takes the directory that holds the stub, not the executable itself, for the
  // provider's address.
  StubWorkspace()
      : TerraformWorkspace({{stubtest::kStubAddress, std::filesystem::path(stubtest::kStubPath).parent_path()}}) {
    WriteConfig(kConfig);
  }
};

// The process id that the plan shows as the output "pid".
std::optional<long> PlannedPid(const std::string& plan_output) {
  // A line "+ pid = 4242" gives 4242. A value that is still unknown has no digits there, so the
  // result is then empty.
  std::smatch m;
  if (!std::regex_search(plan_output, m, std::regex(R"(\+ pid\s+= (\d+))"))) return std::nullopt;
  return std::stol(m[1]);
}

// A pid alone proves little, since the system may give it to another program after the exit, so
// the executable behind it is compared too. An exited process has no link to read, which sets ec
// and gives false. The paths are compared as text, so kStubPath must be absolute and free of
// symbolic links.
bool IsStubProcess(long pid) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  return !ec && exe == std::filesystem::path(stubtest::kStubPath);
}

TEST(Terraform, ProvidersSchemaJson) {
  StubWorkspace ws;
  auto r = ws.Run({"providers", "schema", "-json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto schema = nlohmann::json::parse(r.out)["provider_schemas"][stubtest::kStubAddress];
  // The stub sent the type as JSON text with its own quotes; terraform embeds it as JSON, so here
  // it is a plain string.
  EXPECT_EQ(schema["provider"]["block"]["attributes"]["greeting"]["type"], "string");
  EXPECT_EQ(schema["provider"]["block"]["attributes"]["greeting"]["optional"], true);
  EXPECT_EQ(schema["data_source_schemas"]["stub_process"]["block"]["attributes"]["pid"]["computed"], true);
}

TEST(Terraform, EveryPluginProcessExitsGracefullyAtTheEndOfARun) {
  StubWorkspace ws;
  const auto log = ws.Dir() / "terraform.log";
  // The starts and exits counted below are read from this trace log.
  ws.Env().Set("TF_LOG", "trace").Set("TF_LOG_PATH", log.string());
  auto r = ws.Run({"plan"});
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
  const auto planned = PlannedPid(r.out);
  ASSERT_TRUE(planned) << r.out;

  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // A set, so that a pid logged twice still counts as one process.
  std::set<long> started;
  const std::regex start_line("plugin started: path=" + std::string(stubtest::kStubPath) + R"( pid=(\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), start_line); it != std::sregex_iterator(); ++it) {
    started.insert(std::stol((*it)[1]));
  }
  EXPECT_GE(started.size(), 2u) << "terraform starts the plug-in for the schema and for the plan";
  EXPECT_TRUE(started.contains(*planned));
  for (long pid : started) EXPECT_FALSE(IsStubProcess(pid)) << "plug-in " << pid << " is still running";

  std::size_t exited = 0;
  // Each search resumes one character after the last hit; resuming at the hit itself would find
  // the same entry forever.
  for (auto at = text.find("plugin process exited: plugin=" + std::string(stubtest::kStubPath));
       at != std::string::npos;
       at = text.find("plugin process exited: plugin=" + std::string(stubtest::kStubPath), at + 1)) {
    ++exited;
  }
  // Equal counts mean that terraform saw the end of each process it started. The two searches
  // after this look for entries about a forced or failed exit.
  EXPECT_EQ(exited, started.size());
  EXPECT_EQ(text.find("failed to exit gracefully"), std::string::npos);
  EXPECT_EQ(text.find("plugin exited with error"), std::string::npos);
}

// The reattach instructions: their four lines and the JSON inside.
nlohmann::json ReadReattach(testsupport::Process& p) {
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) {
    auto line = p.ReadLine(std::chrono::seconds(10));
    if (!line) break;
    lines.push_back(*line);
  }
  EXPECT_EQ(lines.size(), 4u) << p.DrainStderr();
  if (lines.size() != 4) return {};
  EXPECT_EQ(lines[0],
            "Provider started. To attach Terraform CLI, set the TF_REATTACH_PROVIDERS environment variable with the "
            "following:");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[3], "");
  const std::string prefix = "\tTF_REATTACH_PROVIDERS='";
  EXPECT_EQ(lines[2].rfind(prefix, 0), 0u) << lines[2];
  EXPECT_EQ(lines[2].back(), '\'');
  // Cuts off the prefix and the closing quote: with the prefix of 24 characters, a line of 124
  // leaves 99 characters of JSON.
  return nlohmann::json::parse(lines[2].substr(prefix.size(), lines[2].size() - prefix.size() - 1));
}

TEST(Terraform, DebugModeServesReattachedRunsUntilInterrupted) {
  auto env = Environment::Inherit();
  // Removes what a host would set, so the plug-in runs as if started by hand.
  env.Unset("TF_PLUGIN_MAGIC_COOKIE").Unset("PLUGIN_CLIENT_CERT");
  testsupport::Process debug({stubtest::kStubPath, "-debug"}, env);
  const auto reattach = ReadReattach(debug);
  // Must be an ASSERT: indexing a const JSON object with a missing key is undefined.
  ASSERT_TRUE(reattach.contains(stubtest::kStubAddress)) << reattach;
  const auto& entry = reattach[stubtest::kStubAddress];
  EXPECT_EQ(entry["Protocol"], "grpc");
  EXPECT_EQ(entry["ProtocolVersion"], 6);
  EXPECT_EQ(entry["Pid"], debug.Pid());
  // Tells terraform to leave the process alone at the end of a run, which the loop below relies
  // on.
  EXPECT_EQ(entry["Test"], true);
  EXPECT_EQ(entry["Addr"]["Network"], "unix");
  const std::filesystem::path socket = entry["Addr"]["String"].get<std::string>();
  EXPECT_EQ(socket.parent_path(), std::filesystem::temp_directory_path());
  EXPECT_TRUE(std::filesystem::is_socket(socket));

  StubWorkspace ws;
  ws.Env().Set("TF_REATTACH_PROVIDERS", reattach.dump());
  // The second run shows that the plug-in still serves after a first client has come and gone.
  for (int run = 0; run < 2; ++run) {
    auto r = ws.Run({"plan"});
    ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    // The same pid proves that the data source was read from this process and not from a newly
    // started one.
    EXPECT_EQ(PlannedPid(r.out), debug.Pid()) << "terraform did not use the running plug-in:\n" << r.out;
    EXPECT_TRUE(debug.Running()) << "terraform does not stop a reattached plug-in";
  }

  debug.Signal(SIGINT);
  EXPECT_EQ(debug.Wait(std::chrono::seconds(5)), 0);
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(Terraform, DebugModeEndsOnTerminateWithStatusZero) {
  // Covers the other spelling of the flag and the other signal, with the inherited environment
  // left as it is.
  testsupport::Process debug({stubtest::kStubPath, "--debug=true"}, Environment::Inherit());
  const auto reattach = ReadReattach(debug);
  ASSERT_TRUE(reattach.contains(stubtest::kStubAddress));
  debug.Signal(SIGTERM);
  EXPECT_EQ(debug.Wait(std::chrono::seconds(5)), 0);
  EXPECT_FALSE(std::filesystem::exists(reattach[stubtest::kStubAddress]["Addr"]["String"].get<std::string>()));
}

}  // namespace
