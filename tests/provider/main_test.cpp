// The plug-in executable itself: started by hand, with a bad flag, and in
// debug mode with a terraform run attached to it.
#include <gtest/gtest.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/terraform.h"
#include "tests/testserver/harness.h"

namespace {

// Runs the built executable as a child process and judges it from outside, by exit code, printed
// text and exported symbols, and finally by letting a real terraform run use it. The tests share
// only the path given here and the cleaned environment below. The debug test depends on its order:
// start the process, read the reattach line from its output, hand that to terraform, and signal
// the process only after the apply.
std::string Plugin() { return (testsupport::BinaryDir() / "terraform-provider-quorvane").string(); }

// Both variables are how a plug-in host announces itself, so one inherited from the test's own
// surroundings could make a start by hand look like a start by terraform.
testsupport::Environment WithoutHost() {
  return testsupport::Environment::Inherit().Unset("TF_PLUGIN_MAGIC_COOKIE").Unset("PLUGIN_PROTOCOL_VERSIONS");
}

TEST(Executable, StartedByHandExplainsAndFails) {
  const auto r = testsupport::Run({Plugin()}, WithoutHost());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "This binary is a plugin. These are not meant to be executed directly.\n"
            "Please execute the program that consumes these plugins, which will\n"
            "load any plugins automatically\n");
  EXPECT_EQ(r.out, "");
}

TEST(Executable, UnknownFlagPrintsUsage) {
  const auto r = testsupport::Run({Plugin(), "-verbose"}, WithoutHost());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("flag provided but not defined: -verbose"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("-debug"), std::string::npos) << r.err;
}

// The plug-in holds OpenSSL statically, and libcurl, loaded at the first
// request, brings the shared one: none of the executable's OpenSSL symbols
// may be visible to it, or the shared copy's calls would land in ours.
TEST(Executable, ExportsNoOpenSSLSymbol) {
  const auto r = testsupport::Run({"nm", "--dynamic", "--defined-only", Plugin()}, testsupport::Environment::Inherit());
  // A failed nm would leave no lines to check and the loop below would pass on nothing.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream symbols(r.out);
  for (std::string line; std::getline(symbols, line);) {
    // The name is what follows the last space of an nm line. Without a space, rfind gives npos,
    // and npos + 1 wraps to 0, which keeps the whole line.
    const std::string name = line.substr(line.rfind(' ') + 1);
    for (const char* prefix :
         {"SSL_", "TLS_", "EVP_", "X509", "PEM_", "BIO_", "OPENSSL_", "ossl_", "ERR_", "CRYPTO_"}) {
      EXPECT_NE(name.rfind(prefix, 0), 0u) << line;
    }
  }
}

TEST(Executable, DebugModeServesATerraformRunUntilInterrupted) {
  testsupport::LocalQuorvane server;
  testsupport::Process plugin({Plugin(), "--debug=true"}, WithoutHost());
  std::string reattach;
  // Other lines may precede the one wanted, so up to ten are read, each with its own ten-second
  // limit.
  for (int i = 0; i < 10 && reattach.empty(); ++i) {
    auto line = plugin.ReadLine(std::chrono::seconds(10));
    ASSERT_TRUE(line) << plugin.DrainStderr();
    const std::string prefix = "\tTF_REATTACH_PROVIDERS='";
    // Cuts the prefix and the closing quote: for a value of {} the line has 27 characters and the
    // prefix 24, and 27 - 24 - 1 leaves 2.
    if (line->rfind(prefix, 0) == 0) reattach = line->substr(prefix.size(), line->size() - prefix.size() - 1);
  }
  const auto parsed = nlohmann::json::parse(reattach);
  const auto& entry = parsed[testsupport::QuorvaneProvider().address];
  EXPECT_EQ(entry["Pid"], plugin.Pid());
  EXPECT_EQ(entry["ProtocolVersion"], 6);

  testsupport::TerraformWorkspace ws;
  // With this variable terraform connects to the process already running instead of starting its
  // own.
  ws.Env().Set("TF_REATTACH_PROVIDERS", reattach);
  ws.WriteConfig(testsupport::RequiredProvidersBlock() + "provider \"quorvane\" {\n  url = \"" + server.URL() +
                 "\"\n  username = \"" + server.Config().users.front().first + "\"\n  password = \"" +
                 server.Config().users.front().second + "\"\n}\n" +
                 "data \"quorvane_version\" \"v\" {}\noutput \"v\" {\n  value = data.quorvane_version.v.version\n}\n");
  const auto r = ws.Run({"apply", "-auto-approve"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("v = \"2.12.3\""), std::string::npos) << r.out;
  EXPECT_TRUE(plugin.Running()) << "terraform stopped a reattached plug-in";

  plugin.Signal(SIGTERM);
  EXPECT_EQ(plugin.Wait(std::chrono::seconds(10)), 0);
}

}  // namespace
