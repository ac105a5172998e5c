/*
 * Builds an X.509 certificate in memory around a new P-256 key, signs it with that key and returns
 * both as PEM text.
 */
#include "tests/testserver/key_pairs.h"

#include <openssl/pem.h>

#include "platform/server/openssl.h"

namespace testsupport {

namespace ssl = platform::server::ssl;

KeyPair SelfSigned(const std::string& cn, const std::string& altNames, long days) {
  const ssl::Key key(EVP_EC_gen("P-256"));
  const ssl::Certificate cert(X509_new());
  // Version numbers count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 86400);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  // Using the subject as issuer is what makes the certificate self-issued.
  X509_set_issuer_name(cert.get(), name);
  if (!altNames.empty()) {
    const ssl::Extension ext(X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, altNames.c_str()));
    X509_add_ext(cert.get(), ext.get(), -1);
  }
  // The signature covers the fields set above, so signing has to come last.
  X509_sign(cert.get(), key.get(), EVP_sha256());
  const ssl::Bio certificate = ssl::MemoryBio();
  const ssl::Bio privateKey = ssl::MemoryBio();
  PEM_write_bio_X509(certificate.get(), cert.get());
  // Without a cipher the key is written unencrypted, and no passphrase is needed.
  PEM_write_bio_PrivateKey(privateKey.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return KeyPair{ssl::Text(certificate.get()), ssl::Text(privateKey.get())};
}

}  // namespace testsupport
