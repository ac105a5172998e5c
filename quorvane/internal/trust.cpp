#include "quorvane/internal/trust.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace quorvane {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CERTIFICATE blocks of a PEM text, each on lines of its own; anything
// else in the text is left out.
std::string Certificates(std::string_view text) {
  static constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
  static constexpr std::string_view end = "-----END CERTIFICATE-----";
  std::string out;
  for (size_t at = text.find(begin); at != std::string_view::npos; at = text.find(begin, at)) {
    const size_t stop = text.find(end, at + begin.size());
    if (stop == std::string_view::npos) break;
    out.append(text.substr(at, stop + end.size() - at)).push_back('\n');
    at = stop + end.size();
  }
  return out;
}

}  // namespace

TrustConfig TrustConfig::FromEnvironment() {
  TrustConfig cfg;
  cfg.CertFile = Env("SSL_CERT_FILE");
  const std::string dirs = Env("SSL_CERT_DIR");
  for (size_t start = 0; start < dirs.size();) {
    const size_t colon = std::min(dirs.find(':', start), dirs.size());
    if (colon > start) cfg.CertDirs.push_back(dirs.substr(start, colon - start));
    start = colon + 1;
  }
  return cfg;
}

TrustStore TrustStore::Load(const TrustConfig& config, const std::string& defaultFile) {
  TrustStore store;
  if (config.CertDirs.empty()) {
    store.CAFile = config.CertFile;
    return store;
  }
  std::string pem = Certificates(ReadFile(config.CertFile.empty() ? defaultFile : config.CertFile));
  for (const auto& dir : config.CertDirs) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), last; !ec && it != last; it.increment(ec)) {
      std::error_code kind;
      if (it->is_regular_file(kind)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) pem += Certificates(ReadFile(file));
  }
  store.PEM = std::move(pem);
  return store;
}

}  // namespace quorvane
