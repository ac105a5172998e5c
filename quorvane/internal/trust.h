// The certificate authorities that TLS connections trust: those of libcurl's
// bundle file and directory, or of SSL_CERT_FILE and SSL_CERT_DIR in their
// place: the file, then every file of the directories, each certificate
// once.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "quorvane/error.h"

namespace quorvane::internal {

struct TrustConfig {
  std::string CertFile;               // a bundle file
  std::vector<std::string> CertDirs;  // directories, every file of them read

  // SSL_CERT_FILE, else `defaultFile`; SSL_CERT_DIR split at ":", else
  // `defaultDir`. Empty names are left out.
  static TrustConfig FromEnvironment(const std::string& defaultFile, const std::string& defaultDir);
};

// The certificates of the bundle file and then of the directories' files in
// name order, each once (the same certificate under several names, as in a
// hashed directory beside its bundle, counts once), as PEM text with each
// block on lines of its own. Anything else in the files is left out; files
// and directories that cannot be read add nothing.
std::string TrustedCertificates(const TrustConfig& config);

// The authorities of one HTTP client in a private file, given to every
// connection as its CA file. Nothing is read until the first Load, which
// reads them once; libcurl then parses the file once into its CA cache,
// which every connection of the client's transfer loop shares. OpenSSL 3
// takes 22 ms and 0.8 MiB to parse the system's 144 certificates; handed
// over as a blob, they would be parsed at every connection, and the blob
// (881 KB with the bundle and the directory's files, each certificate about
// four times) copied at every request.
class TrustStore {
 public:
  explicit TrustStore(TrustConfig config);
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;
  ~TrustStore();

  // The file's name, valid before anything is read; empty when the file
  // could not be made (Load then says why).
  [[nodiscard]] const std::string& Path() const { return path_; }
  // Fills the file at the first call; every call gives the first call's
  // result, an error when there is nothing to trust. Safe for concurrent use.
  error Load();

 private:
  TrustConfig config_;
  int fd_ = -1;
  std::string path_;
  std::string made_;  // why the file could not be made; empty when it was
  std::once_flag once_;
  error loaded_;
};

}  // namespace quorvane::internal
