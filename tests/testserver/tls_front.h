// HTTPS for tests: a certificate authority made for one test, and a front
// that serves a plain loopback HTTP server over HTTPS with a certificate
// that authority signed.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/process.h"

namespace testsupport {

// PEM files that the openssl command made in a test's temporary directory.
struct TestCertificates {
  std::filesystem::path authority;  // the authority's certificate
  std::filesystem::path cert;       // the server's, for 127.0.0.1 and localhost
  std::filesystem::path key;        // the server's private key
};
// Throws when openssl fails.
TestCertificates MakeTestCertificates(const TempDir& dir);

// HTTPS on a free loopback port in front of http://127.0.0.1:backendPort:
// every request is forwarded there and its reply returned (a multipart
// form's parts in their names' order).
class TlsFront {
 public:
  TlsFront(const TestCertificates& certs, int backendPort);
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;
  ~TlsFront();

  // "https://127.0.0.1:PORT", without a path.
  [[nodiscard]] std::string URL() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  void Forward(const httplib::Request& req, httplib::Response& res) const;

  httplib::SSLServer server_;
  int backendPort_;
  int port_ = -1;
  std::thread serving_;
};

}  // namespace testsupport
