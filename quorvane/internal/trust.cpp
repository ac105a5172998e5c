#include "quorvane/internal/trust.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace quorvane::internal {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Reads the certificates of files, skipping a file read before under
// another name (a hashed directory names each file twice, and the system's
// bundle often lies in its directory) and a certificate seen before.
class Reader {
 public:
  void File(const std::filesystem::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !files_.insert({st.st_dev, st.st_ino}).second) {
      return;
    }
    std::ifstream in(path, std::ios::binary);
    Certificates(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }

  std::string Take() { return std::move(out_); }

 private:
  // The CERTIFICATE blocks of a PEM text that are new, each on lines of its
  // own. Two blocks are the same certificate when their base64 texts agree
  // but for white space.
  void Certificates(std::string_view text) {
    static constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
    static constexpr std::string_view end = "-----END CERTIFICATE-----";
    for (size_t at = text.find(begin); at != std::string_view::npos; at = text.find(begin, at)) {
      const size_t stop = text.find(end, at + begin.size());
      if (stop == std::string_view::npos) break;
      std::string body;
      for (const char c : text.substr(at + begin.size(), stop - at - begin.size())) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') body.push_back(c);
      }
      if (seen_.insert(std::move(body)).second) {
        out_.append(text.substr(at, stop + end.size() - at)).push_back('\n');
      }
      at = stop + end.size();
    }
  }

  std::set<std::pair<dev_t, ino_t>> files_;
  std::unordered_set<std::string> seen_;
  std::string out_;
};

}  // namespace

TrustConfig TrustConfig::FromEnvironment(const std::string& defaultFile, const std::string& defaultDir) {
  TrustConfig cfg;
  cfg.CertFile = Env("SSL_CERT_FILE");
  if (cfg.CertFile.empty()) cfg.CertFile = defaultFile;
  std::string dirs = Env("SSL_CERT_DIR");
  if (dirs.empty()) dirs = defaultDir;
  for (size_t start = 0; start < dirs.size();) {
    const size_t colon = std::min(dirs.find(':', start), dirs.size());
    if (colon > start) cfg.CertDirs.push_back(dirs.substr(start, colon - start));
    start = colon + 1;
  }
  return cfg;
}

std::string TrustedCertificates(const TrustConfig& config) {
  Reader reader;
  if (!config.CertFile.empty()) reader.File(config.CertFile);
  for (const auto& dir : config.CertDirs) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), last; !ec && it != last; it.increment(ec)) {
      files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) reader.File(file);
  }
  return reader.Take();
}

// A memory file: nothing is left behind on disk however the process ends,
// and no other user can read or replace it. OpenSSL opens it by its name in
// /proc, as any CA file.
TrustStore::TrustStore(TrustConfig config) : config_(std::move(config)) {
  fd_ = ::memfd_create("quorvane-trusted-authorities", MFD_CLOEXEC);
  if (fd_ < 0) {
    made_ = std::string("cannot hold the trusted certificate authorities: ") + std::strerror(errno);
    return;
  }
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

TrustStore::~TrustStore() {
  if (fd_ >= 0) ::close(fd_);
}

error TrustStore::Load() {
  std::call_once(once_, [this] {
    if (!made_.empty()) {
      loaded_ = NewError(made_);
      return;
    }
    const std::string pem = TrustedCertificates(config_);
    if (pem.empty()) {
      std::string where = config_.CertFile;
      for (const auto& dir : config_.CertDirs) where += (where.empty() ? "" : ", ") + dir;
      loaded_ = NewError("no certificate authority to trust: no certificate in " + (where.empty() ? "no file" : where));
      return;
    }
    for (size_t done = 0; done < pem.size();) {
      const ssize_t n = ::write(fd_, pem.data() + done, pem.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        loaded_ = NewError(std::string("cannot hold the trusted certificate authorities: ") + std::strerror(errno));
        return;
      }
      done += static_cast<size_t>(n);
    }
    // libcurl reads the file by its name, which needs /proc.
    if (::access(path_.c_str(), R_OK) != 0) {
      loaded_ = NewError("cannot hand over the trusted certificate authorities: " + path_ + ": " +
                         std::strerror(errno));
    }
  });
  return loaded_;
}

}  // namespace quorvane::internal
