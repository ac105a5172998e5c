// Certificate helpers for the tests, on OpenSSL.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

#include "platform/server/openssl.h"

namespace testtls {

namespace ssl = platform::server::ssl;

// d2i_X509 moves the pointer it is given past the parsed bytes, so it works on a local copy.
// Malformed input gives a null certificate, which the caller has to check.
inline ssl::Certificate ParseDer(const std::string& der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  return ssl::Certificate(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

inline std::string ToPem(X509* cert) {
  const ssl::Bio bio = ssl::MemoryBio();
  PEM_write_bio_X509(bio.get(), cert);
  return ssl::Text(bio.get());
}

// Decodes Base64 written without padding.
inline std::string DecodeBase64(std::string text) {
  while (text.size() % 4 != 0) text.push_back('=');
  // Four characters decode to at most three bytes.
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // A negative count means invalid Base64, answered with an empty string.
  if (n < 0) return {};
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts padding as decoded zero bytes. "Zg==" reports three bytes, and two
  // signs take it down to one.
  for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) --size;
  out.resize(size);
  return out;
}

}  // namespace testtls
