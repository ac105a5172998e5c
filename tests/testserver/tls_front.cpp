/*
 * Puts TLS in front of a plain HTTP server on the loopback interface. MakeTestCertificates has the
 * openssl program create an authority and a server certificate, and TlsFront serves with the
 * latter. Each request is rebuilt, sent to the backend port and its reply copied back, without the
 * headers that concern a single connection.
 */
#include "tests/testserver/tls_front.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// Needs at least one argument, as the first one names the failed subcommand in the exception.
void OpenSSL(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = Run(argv, Environment::Inherit());
  if (r.exit_code != 0) throw std::runtime_error("openssl " + args.front() + " failed: " + r.err);
}

// Headers that belong to one connection, not to the request or reply.
bool HopByHop(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  // The names are compared in lower case because header names ignore case. Lengths and transfer
  // encoding are left out because the library sets them anew for each message.
  return name == "host" || name == "content-length" || name == "connection" || name == "keep-alive" ||
         name == "transfer-encoding";
}

// The body of a multipart request, which the server hands over parsed: its
// parts written again with the request's boundary.
std::string MultipartBody(const httplib::Request& req) {
  const std::string type = req.get_header_value("Content-Type");
  const size_t at = type.find("boundary=");
  // Skips the 9 characters of "boundary=". A quoted value loses its quotes: "abc" with them has
  // size 5, and substr(1, 3) leaves abc.
  std::string boundary = at == std::string::npos ? "" : type.substr(at + 9);
  if (boundary.size() >= 2 && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
  std::string body;
  // The library keeps the parts in a multimap, so they are written ordered by name, not as they
  // were sent.
  for (const auto& [name, part] : req.files) {
    body.append("--").append(boundary).append("\r\nContent-Disposition: form-data; name=\"").append(name).append("\"");
    if (!part.filename.empty()) body.append("; filename=\"").append(part.filename).append("\"");
    body.append("\r\n");
    if (!part.content_type.empty()) body.append("Content-Type: ").append(part.content_type).append("\r\n");
    body.append("\r\n").append(part.content).append("\r\n");
  }
  return body + "--" + boundary + "--\r\n";
}

}  // namespace

TestCertificates MakeTestCertificates(const TempDir& tmp) {
  const std::filesystem::path& dir = tmp.Path();
  // The files live in the caller's directory, so tmp must outlive their use.
  const TestCertificates certs{dir / "authority.pem", dir / "cert.pem", dir / "key.pem"};
  const std::string authorityKey = (dir / "authority-key.pem").string(), request = (dir / "cert.csr").string();
  const std::string extensions = (dir / "cert.ext").string();
  // Shared by both key requests; -nodes leaves the keys unencrypted, so that openssl does not ask
  // for a passphrase.
  const std::vector<std::string> p256{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  std::vector<std::string> args{"req",     "-x509",
                                "-days",   "1",
                                "-subj",   "/CN=Quorvane Test Authority",
                                "-keyout", authorityKey,
                                "-out",    certs.authority.string()};
  args.insert(args.end(), p256.begin(), p256.end());
  OpenSSL(args);
  args = {"req", "-new", "-subj", "/CN=127.0.0.1", "-keyout", certs.key.string(), "-out", request};
  args.insert(args.end(), p256.begin(), p256.end());
  OpenSSL(args);
  // Has to be written before the signing call that reads it. Clients that connect by address look
  // for it among the alternative names.
  tmp.Write("cert.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n");
  OpenSSL({"x509", "-req", "-in", request, "-CA", certs.authority.string(), "-CAkey", authorityKey, "-set_serial", "2",
           "-days", "1", "-extfile", extensions, "-out", certs.cert.string()});
  return certs;
}

TlsFront::TlsFront(const TestCertificates& certs, int backendPort)
    : server_(certs.cert.c_str(), certs.key.c_str()), backendPort_(backendPort) {
  if (!server_.is_valid()) throw std::runtime_error("cannot serve TLS with " + certs.cert.string());
  // A thread per open connection, as many as the server behind it serves, on
  // any machine: the library's default follows the processor count, and a
  // kept-alive connection holds its thread.
  server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
  // The handlers keep a pointer to this object, so it has to stay in place while the server runs.
  const auto forward = [this](const httplib::Request& req, httplib::Response& res) { Forward(req, res); };
  server_.Get(".*", forward);
  server_.Post(".*", forward);
  server_.Put(".*", forward);
  server_.Delete(".*", forward);
  // Binding before the thread starts makes the port known, and open to connections, when the
  // constructor returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  serving_ = std::thread([this] { server_.listen_after_bind(); });
}

TlsFront::~TlsFront() {
  // Stopping ends the listening loop so that join can return; destroying a thread that is still
  // joinable would end the program.
  server_.stop();
  serving_.join();
}

void TlsFront::Forward(const httplib::Request& req, httplib::Response& res) const {
  // A client for each request means that handler threads share no connection state.
  httplib::Client backend("127.0.0.1", backendPort_);
  // The target is forwarded as received, already encoded; encoding it again would turn %20 into
  // %2520.
  backend.set_url_encode(false);
  httplib::Request out;
  out.method = req.method;
  out.path = req.target;
  out.body = req.is_multipart_form_data() ? MultipartBody(req) : req.body;
  for (const auto& [name, value] : req.headers) {
    if (!HopByHop(name)) out.headers.emplace(name, value);
  }
  const auto reply = backend.send(out);
  // No reply at all from the backend becomes a 502, while its own error statuses pass through
  // unchanged.
  if (!reply) {
    res.status = 502;
    return;
  }
  res.status = reply->status;
  for (const auto& [name, value] : reply->headers) {
    // Emplacing into a multimap keeps repeated headers, such as several Set-Cookie lines.
    if (!HopByHop(name)) res.headers.emplace(name, value);
  }
  res.body = reply->body;
}

}  // namespace testsupport
