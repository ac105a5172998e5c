// The plug-in's TLS identity: a fresh key pair and a self-signed certificate
// for "localhost", made at every start.
#pragma once

#include <string>
#include <variant>

namespace platform::server {

struct Certificate {
  std::string key_pem;
  std::string certificate_pem;
  std::string certificate_der;
};

// An ECDSA P-256 key and a CA certificate for client and server
// authentication, valid from a minute ago for thirty years. The alternative
// holds OpenSSL's error text.
[[nodiscard]] std::variant<Certificate, std::string> GenerateCertificate();

// Base64 with the standard alphabet and without "=" padding.
[[nodiscard]] std::string Base64NoPadding(std::string_view bytes);

}  // namespace platform::server
