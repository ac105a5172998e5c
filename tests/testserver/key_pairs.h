// Key pairs made for a test: a new key and a certificate for it, signed by
// itself, as PEM texts.
#pragma once

#include <string>

namespace testsupport {

struct KeyPair {
  std::string certificate, key;
};

// A P-256 key and a certificate for the common name `cn`, valid from now for
// `days`, with the subject alternative names `altNames` ("DNS:a.example,
// DNS:b.example") when given.
KeyPair SelfSigned(const std::string& cn, const std::string& altNames = "", long days = 30);

}  // namespace testsupport
