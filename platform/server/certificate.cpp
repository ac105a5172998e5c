/*
 * Builds a key pair and a certificate signed with that same key, all in memory, and returns them
 * encoded as PEM and DER. Each OpenSSL step is checked at once, and a failed one ends the work
 * with a text that names the step. The OpenSSL objects sit in owning pointers, so early returns
 * free them. The Base64 encoder is independent of the rest.
 */
#include "platform/server/certificate.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include "platform/server/openssl.h"

namespace platform::server {
namespace {

// 946,080,000 seconds, which still fits a 32-bit long. Years count 365 days, so leap days make the
// end fall about a week short of thirty calendar years.
constexpr long kValidSeconds = 30L * 365 * 24 * 60 * 60;

// Reports the oldest error in the thread's OpenSSL queue and clears the rest, so that a later
// failure does not pick up a stale one.
std::string OpenSslError(std::string_view what) {
  std::string text = "cannot make the TLS certificate: " + std::string(what);
  if (unsigned long code = ERR_get_error(); code != 0) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    text += ": ";
    text += buf;
  }
  ERR_clear_error();
  return text;
}

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so `ext` is still freed here.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  const ssl::Extension ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext != nullptr && X509_add_ext(cert, ext.get(), -1) == 1;
}

}  // namespace

std::variant<Certificate, std::string> GenerateCertificate() {
  const ssl::Key key(EVP_EC_gen("P-256"));
  if (!key) return OpenSslError("key generation");

  const ssl::Certificate cert(X509_new());
  if (!cert || X509_set_version(cert.get(), X509_VERSION_3) != 1) return OpenSslError("certificate");

  // A positive random serial number of 127 bits.
  const ssl::Bignum serial(BN_new());
  if (!serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) {
    return OpenSslError("serial number");
  }
  if (X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidSeconds) == nullptr) {
    return OpenSslError("validity");
  }
  // Points into the certificate, which keeps ownership. The entry must be added before the name is
  // copied to the issuer.
  X509_NAME* name = X509_get_subject_name(cert.get());
  if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                                 0) != 1 ||
      X509_set_issuer_name(cert.get(), name) != 1 || X509_set_pubkey(cert.get(), key.get()) != 1) {
    return OpenSslError("subject");
  }
  if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment,keyAgreement,keyCertSign") ||
      !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth,clientAuth") ||
      !AddExtension(cert.get(), NID_subject_alt_name, "DNS:localhost")) {
    return OpenSslError("extensions");
  }
  // Signing comes last because the signature covers the fields set above. Success returns the
  // signature's length, not 1.
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return OpenSslError("signature");

  Certificate out;
  const ssl::Bio key_bio = ssl::MemoryBio();
  const ssl::Bio cert_bio = ssl::MemoryBio();
  if (!key_bio || !cert_bio ||
      PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_X509(cert_bio.get(), cert.get()) != 1) {
    return OpenSslError("PEM encoding");
  }
  out.key_pem = ssl::Text(key_bio.get());
  out.certificate_pem = ssl::Text(cert_bio.get());

  // With a null output this only measures the encoding.
  const int der_size = i2d_X509(cert.get(), nullptr);
  if (der_size <= 0) return OpenSslError("DER encoding");
  out.certificate_der.resize(static_cast<std::size_t>(der_size));
  auto* der = reinterpret_cast<unsigned char*>(out.certificate_der.data());
  // Advances the pointer it is given, hence the separate `der`.
  i2d_X509(cert.get(), &der);
  return out;
}

std::string Base64NoPadding(std::string_view bytes) {
  // Four characters for each group of three bytes begun, plus the NUL that EVP_EncodeBlock writes.
  // For 4 bytes that is 9: the call returns 8, and dropping "==" leaves 6. Empty input gives an
  // empty string.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

}  // namespace platform::server
