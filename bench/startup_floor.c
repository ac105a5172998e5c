/* The floor of a plug-in's start: what every plug-in must do before its
 * handshake line, and nothing else. It makes a fresh P-256 key and a
 * self-signed certificate for it, listens on a UNIX socket in
 * PLUGIN_UNIX_SOCKET_DIR, prints the handshake line with the certificate and
 * waits until it is killed. bench/startup.sh measures it beside the plug-in. */
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

static void fail(const char *what) {
  fprintf(stderr, "startup_floor: %s\n", what);
  exit(1);
}

int main(void) {
  EVP_PKEY *key = EVP_EC_gen("P-256");
  X509 *cert = X509_new();
  if (key == NULL || cert == NULL) fail("key");
  X509_set_version(cert, X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_NAME *name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char *)"localhost", -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_set_pubkey(cert, key);
  if (X509_sign(cert, key, EVP_sha256()) <= 0) fail("signature");

  unsigned char *der = NULL;
  const int der_size = i2d_X509(cert, &der);
  if (der_size <= 0) fail("DER encoding");
  unsigned char *base64 = malloc(4 * ((size_t)der_size + 2) / 3 + 1);
  if (base64 == NULL) fail("memory");
  int n = EVP_EncodeBlock(base64, der, der_size);
  while (n > 0 && base64[n - 1] == '=') base64[--n] = '\0';

  const char *dir = getenv("PLUGIN_UNIX_SOCKET_DIR");
  struct sockaddr_un addr = {.sun_family = AF_UNIX};
  snprintf(addr.sun_path, sizeof addr.sun_path, "%s/floor%ld", dir != NULL ? dir : "/tmp", (long)getpid());
  unlink(addr.sun_path);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || bind(fd, (const struct sockaddr *)&addr, sizeof addr) != 0 || listen(fd, 16) != 0) fail("socket");

  printf("1|6|unix|%s|grpc|%s\n", addr.sun_path, base64);
  fflush(stdout);
  pause();
  return 0;
}
