// The plug-in as users install it: `cmake --install` into Terraform's implied
// local mirror (stripped, its debug information elsewhere), a rebuild over an
// initialised directory, the release that scripts/package.sh makes,
// installed by terraform init from a filesystem mirror and a network mirror,
// and a machine that lacks libcurl.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/provider/server_fixture.h"
#include "tests/testserver/tls_front.h"

namespace acceptance {
namespace {

namespace fs = std::filesystem;

const std::string kAddress = testsupport::QuorvaneProvider().address;
const std::string kType = kAddress.substr(kAddress.rfind('/') + 1);

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Version() {
  std::string v = ReadFile(fs::path(QUORVANE_SOURCE_DIR) / "VERSION");
  return v.substr(0, v.find_first_of(" \n"));
}

// Runs a command line in bash, expecting success.
testsupport::RunResult Shell(const std::string& command, const testsupport::Environment& env,
                             const fs::path& cwd = {}) {
  auto r = testsupport::Run({"bash", "-c", command}, env, cwd);
  EXPECT_EQ(r.exit_code, 0) << command << ":\n" << r.out << r.err;
  return r;
}

// Appended, not concatenated: GCC 12 at -O3 reports a false -Wrestrict
// overlap for "'" + std::string.
std::string Quoted(const fs::path& p) {
  std::string out(1, '\'');
  out.append(p.string()).append(1, '\'');
  return out;
}

// The plug-in's sections: no symbols, no debug information, a debug link.
void ExpectStripped(const fs::path& plugin) {
  const auto sections = Shell("readelf -S -W " + Quoted(plugin), testsupport::Environment::Inherit()).out;
  EXPECT_EQ(sections.find(" .debug_"), std::string::npos) << sections;
  EXPECT_EQ(sections.find(" .symtab "), std::string::npos) << sections;
  EXPECT_NE(sections.find(" .gnu_debuglink "), std::string::npos) << sections;
}

// The proxy host that the plans below plan.
const char* kOneHost =
    "resource \"quorvane_proxy_host\" \"h\" {\n"
    "  domain_names   = [\"a.example\"]\n"
    "  forward_scheme = \"http\"\n"
    "  forward_host   = \"backend\"\n"
    "  forward_port   = 8080\n"
    "}\n";

// Terraform as a user has it: HOME in a temporary directory and a CLI
// configuration without provider_installation, so that terraform init looks
// in the implied local mirror, $HOME/.terraform.d/plugins.
class Installed : public ServerAcceptance {
 protected:
  Installed() {
    ws.WriteFile("cli.tfrc", "");
    ws.Env().Set("HOME", home_.Path().string());
    Config(kOneHost);
  }

  // The install step that the README gives.
  void Install() {
    Shell("cmake --install " + Quoted(testsupport::BinaryDir()) + " --prefix " + Quoted(Prefix()), ws.Env());
  }
  [[nodiscard]] fs::path Prefix() const { return home_.Path() / ".terraform.d"; }
  [[nodiscard]] fs::path PluginDir() const {
    const fs::path versionDir = Prefix() / "plugins" / kAddress / Version();
    for (const auto& e : fs::directory_iterator(versionDir)) return e.path();
    return {};
  }
  [[nodiscard]] fs::path Plugin() const { return PluginDir() / ("terraform-provider-" + kType + "_v" + Version()); }

  testsupport::TempDir home_;
};

// A second build installed over the first at the same version: the lock file
// refuses it, as it refuses any other package under a locked version, and
// the README's one command records it, after which init and plan work again.
TEST_F(Installed, RebuildOverAnInitialisedDirectory) {
  Install();
  // The first build: another executable than the build's, as an earlier
  // build of the same version is.
  {
    std::ofstream earlier(Plugin(), std::ios::binary | std::ios::app);
    earlier << "an earlier build";
  }
  Tf({"init"});
  Tf({"plan"});

  Install();
  EXPECT_NE(Fails({"init"}).find("doesn't match any of the checksums previously recorded"), std::string::npos);
  Shell("terraform providers lock -no-color -fs-mirror=\"$HOME/.terraform.d/plugins\" " + kAddress, ws.Env(), ws.Dir());
  Tf({"init"});
  const auto plan = Tf({"plan"});
  EXPECT_NE(plan.out.find("1 to add"), std::string::npos) << plan.out;
}

// The installed plug-in is stripped and alone in its package directory; its
// debug information is under debug/.build-id, named by the build id, and a
// one-host plan reads no more of the plug-in than its stripped size (Terraform
// hashes the package directory at every command).
TEST_F(Installed, StrippedWithTheDebugInformationOutside) {
  Install();
  ExpectStripped(Plugin());
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(PluginDir())) files.push_back(e.path());
  EXPECT_EQ(files, std::vector<fs::path>{Plugin()});

  const auto notes = Shell("readelf -n " + Quoted(Plugin()), ws.Env()).out;
  std::smatch id;
  ASSERT_TRUE(std::regex_search(notes, id, std::regex("Build ID: ([0-9a-f]{2})([0-9a-f]+)"))) << notes;
  const fs::path debug = Prefix() / "debug" / ".build-id" / id[1].str() / (id[2].str() + ".debug");
  EXPECT_TRUE(fs::exists(debug)) << debug;
  const auto debugSections = Shell("readelf -S -W " + Quoted(debug), ws.Env()).out;
  EXPECT_NE(debugSections.find(" .debug_info "), std::string::npos);
  EXPECT_NE(debugSections.find(" .symtab "), std::string::npos);

  Tf({"init"});
  const fs::path trace = ws.Dir() / "plan.strace";
  // A sanitized build's leak check cannot stop the threads of a traced
  // process: it is off under strace.
  const std::string noLeakCheck = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";
  Shell(noLeakCheck + "strace -f -qq -y -e trace=read,pread64,readv,preadv -e signal=none -o " + Quoted(trace) +
            " terraform plan -no-color >/dev/null",
        ws.Env(), ws.Dir());
  // read(7</path/to/plugin>, ..., 32768) = 32768
  const std::regex readOf("^\\d+ +\\w+\\(\\d+<" +
                          std::regex_replace(fs::canonical(Plugin()).string(), std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                             R"(\$&)") +
                          ">.*= (\\d+)$");
  std::istringstream lines(ReadFile(trace));
  std::uintmax_t read = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, readOf)) read += std::stoull(m[1].str());
  }
  EXPECT_GT(read, 0U) << "the trace shows no read of " << Plugin();
  EXPECT_LE(read, fs::file_size(Plugin()));
}

// What scripts/package.sh writes, made once for the tests below.
class Packaged : public ServerAcceptance {
 protected:
  static void SetUpTestSuite() {
    out_ = new testsupport::TempDir();
    Shell(Quoted(fs::path(QUORVANE_SOURCE_DIR) / "scripts" / "package.sh") + " " + Quoted(testsupport::BinaryDir()) +
              " " + Quoted(out_->Path()),
          testsupport::Environment::Inherit());
  }
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
  }

  Packaged() { Config(kOneHost); }

  [[nodiscard]] static fs::path Release() { return out_->Path() / kAddress; }
  [[nodiscard]] static std::string Base() { return "terraform-provider-" + kType + "_" + Version(); }

  // init and a plan with only the given provider_installation methods.
  void InstallsWith(const std::string& methods) {
    ws.WriteFile("cli.tfrc",
                 "provider_installation {\n" + methods + "  direct {\n    exclude = [\"" + kAddress + "\"]\n  }\n}\n");
    Tf({"init"});
    const auto plan = Tf({"plan"});
    EXPECT_NE(plan.out.find("1 to add"), std::string::npos) << plan.out;
  }

  static testsupport::TempDir* out_;
};
testsupport::TempDir* Packaged::out_ = nullptr;

// The release's files under the registry's names; the sums verify; the
// archive holds the stripped plug-in under its versioned name; the manifest
// names plugin protocol 6; the debug information is outside the mirror's
// provider folder.
TEST_F(Packaged, ReleaseFiles) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Release())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string platform;
  for (const auto& n : names) {
    const std::regex zip(Base() + "_([a-z0-9]+_[a-z0-9]+)\\.zip");
    std::smatch m;
    if (std::regex_match(n, m, zip)) platform = m[1].str();
  }
  ASSERT_FALSE(platform.empty()) << ::testing::PrintToString(names);
  EXPECT_EQ(names, (std::vector<std::string>{Version() + ".json", "index.json", Base() + "_SHA256SUMS",
                                             Base() + "_" + platform + ".zip", Base() + "_manifest.json"}));

  const auto env = testsupport::Environment::Inherit();
  const auto check = Shell("sha256sum -c " + Base() + "_SHA256SUMS", env, Release());
  EXPECT_EQ(check.out, Base() + "_" + platform + ".zip: OK\n" + Base() + "_manifest.json: OK\n");
  EXPECT_EQ(json::parse(ReadFile(Release() / (Base() + "_manifest.json"))),
            json::parse(R"({"version": 1, "metadata": {"protocol_versions": ["6.0"]}})"));

  const testsupport::TempDir unpacked;
  Shell("unzip -q " + Quoted(Release() / (Base() + "_" + platform + ".zip")) + " -d " + Quoted(unpacked.Path()), env);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(unpacked.Path())) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"terraform-provider-" + kType + "_v" + Version()});
  ExpectStripped(unpacked.Path() / files.front());
  EXPECT_TRUE(fs::exists(out_->Path() / "debug" / (Base() + "_" + platform + ".debug")));
}

TEST_F(Packaged, InstallsFromAFilesystemMirror) {
  InstallsWith("  filesystem_mirror {\n    path    = \"" + out_->Path().string() + "\"\n    include = [\"" + kAddress +
               "\"]\n  }\n");
}

// The same folder served over HTTPS with a
// certificate that a private authority signed (a network mirror must use
// HTTPS): Terraform installs it from index.json and <version>.json, and its
// lock file records the hash that <version>.json gives.
TEST_F(Packaged, InstallsFromANetworkMirror) {
  const testsupport::TempDir certDir;
  const auto certs = testsupport::MakeTestCertificates(certDir);
  httplib::SSLServer files(certs.cert.c_str(), certs.key.c_str());
  ASSERT_TRUE(files.set_mount_point("/", out_->Path().string()));
  const int port = files.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&files] { files.listen_after_bind(); });
  const struct Stop {
    httplib::Server& files;
    std::thread& serving;
    ~Stop() {
      files.stop();
      serving.join();
    }
  } stop{files, serving};

  ws.Env().Set("SSL_CERT_FILE", certs.authority.string()).Unset("SSL_CERT_DIR");
  InstallsWith("  network_mirror {\n    url     = \"https://127.0.0.1:" + std::to_string(port) +
               "/\"\n    include = [\"" + kAddress + "\"]\n  }\n");
  // The lock file's hash of the installed files is the one the mirror gave.
  const std::string lock = ReadFile(ws.Dir() / ".terraform.lock.hcl");
  const json versionFile = json::parse(ReadFile(Release() / (Version() + ".json")));
  std::string h1;
  for (const auto& archive : versionFile.at("archives")) {
    for (const auto& hash : archive.at("hashes")) {
      if (hash.get<std::string>().rfind("h1:", 0) == 0) h1 = hash.get<std::string>();
    }
  }
  ASSERT_FALSE(h1.empty()) << versionFile;
  EXPECT_NE(lock.find("\"" + h1 + "\""), std::string::npos) << lock;
}

// libcurl is loaded at the first request; on a machine without it the
// provider's configuration says so, naming the library and its package,
// before any request.
TEST_F(ServerAcceptance, MissingLibcurlIsNamed) {
  Config(kOneHost);
  ws.Env().Set("LD_PRELOAD", NO_LIBCURL_LIBRARY);
  const auto before = server.ReadStats().requests;
  const std::string err = Fails({"plan"});
  EXPECT_NE(err.find("Error: Cannot load libcurl"), std::string::npos) << err;
  for (const char* part : {"libcurl.so.4: cannot open shared object file", "libcurl4"}) {
    EXPECT_NE(err.find(part), std::string::npos) << part << " not in: " << err;
  }
  EXPECT_EQ(server.ReadStats().requests, before);
}

}  // namespace
}  // namespace acceptance
