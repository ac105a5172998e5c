// The certificate authorities that TLS connections trust: the system's, or
// those that SSL_CERT_FILE and SSL_CERT_DIR name in their place.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvane {

struct TrustConfig {
  std::string CertFile;               // SSL_CERT_FILE: replaces the system's bundle file
  std::vector<std::string> CertDirs;  // SSL_CERT_DIR, split at ":": replace the system's directories

  static TrustConfig FromEnvironment();
};

// What the transfers are given. Nothing set: libcurl's own defaults. A bundle
// file alone replaces the default file. Named directories are read whole
// (every file, not only hashed names as libcurl would), so the certificates
// of the bundle file and of every file in them are handed over as PEM text,
// in place of both defaults.
struct TrustStore {
  std::string CAFile;              // CURLOPT_CAINFO; empty: the default
  std::optional<std::string> PEM;  // CURLOPT_CAINFO_BLOB, with no CA directory

  // Reads the files at once; `defaultFile` is libcurl's bundle, read when
  // directories are named without a file. Files and directories that cannot
  // be read add nothing.
  static TrustStore Load(const TrustConfig& config, const std::string& defaultFile);
};

}  // namespace quorvane
