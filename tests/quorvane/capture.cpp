/*
 * Runs a small HTTP listener for tests and parses the raw requests it records. One thread accepts
 * connections and gives each its own thread, which reads a request, stores its bytes, asks the
 * responder for a reply and sends it, then waits for the next. A mutex guards the recorded
 * requests and the lists of sockets and threads. The destructor stops accepting before it joins
 * the serving threads, and closes their sockets last.
 */
#include "tests/quorvane/capture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace quorvane_test {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

CaptureServer::CaptureServer(std::string reply)
    : CaptureServer([reply = std::move(reply)](const std::string&) { return reply; }) {}

CaptureServer::CaptureServer(Responder responder) : responder_(std::move(responder)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is zero, so the kernel picks a free one, and getsockname reads it back for
  // Port and URL.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 128) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

CaptureServer::~CaptureServer() {
  // Set before the shutdown, which wakes the blocked accept: Accept returns on a failure only if
  // it sees this flag.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  acceptor_.join();
  {
    // With the acceptor joined, no client can be added. The lock is released before the joins
    // below, because Serve takes it to record a request.
    std::lock_guard lock(mu_);
    for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : threads_) t.join();
  // Closed only now, so that no number still listed here can pass to another descriptor, which the
  // shutdown above would then hit.
  for (int fd : clients_) ::close(fd);
}

void CaptureServer::Accept() {
  while (!stopping_) {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    ++connections_;
    std::lock_guard lock(mu_);
    clients_.push_back(fd);
    threads_.emplace_back([this, fd] { Serve(fd); });
  }
}

void CaptureServer::Serve(int fd) {
  std::string buffer;
  char chunk[65536];
  while (true) {
    size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<size_t>(n));
    }
    size_t length = 0;
    const ParsedRequest head = Parse(buffer.substr(0, headerEnd + 4));
    const std::string declared = HeaderValue(head, "content-length");
    if (declared != "<none>") length = std::stoul(declared);
    while (buffer.size() < headerEnd + 4 + length) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<size_t>(n));
    }
    const std::string request = buffer.substr(0, headerEnd + 4 + length);
    // Bytes past this request stay in the buffer and begin the next one on the same connection.
    buffer.erase(0, request.size());
    {
      // Recorded before the reply goes out, so a test that has its answer finds the request in
      // Requests. The responder runs outside the lock, and concurrently when connections overlap.
      std::lock_guard lock(mu_);
      requests_.push_back(request);
    }
    const std::string reply = responder_(request);
    if (reply.empty()) {
      ::shutdown(fd, SHUT_RDWR);
      return;
    }
    for (size_t sent = 0; sent < reply.size();) {
      // One send may take only part of the reply. MSG_NOSIGNAL turns a peer that has gone into an
      // error instead of a SIGPIPE that would end the test process.
      const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (Lower(reply).find("\r\nconnection: close\r\n") != std::string::npos) {
      ::shutdown(fd, SHUT_RDWR);
    }
  }
}

std::vector<std::string> CaptureServer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

std::string CaptureServer::Reply(const std::string& statusLine, const std::map<std::string, std::string>& headers,
                                 const std::string& body) {
  std::string out = statusLine + "\r\n";
  for (const auto& [name, value] : headers) out.append(name).append(": ").append(value).append("\r\n");
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return out;
}

std::string CaptureServer::JSON(const std::string& statusLine, const std::string& body) {
  return Reply(statusLine, {{"Content-Type", "application/json; charset=utf-8"}}, body);
}

std::shared_ptr<quorvane::APIClient> ClientAt(const std::string& base) {
  auto cfg = quorvane::NewConfiguration();
  cfg->Servers[0].URL = base;
  return quorvane::NewAPIClient(cfg);
}

ParsedRequest Parse(const std::string& raw) {
  ParsedRequest r;
  const size_t end = raw.find("\r\n\r\n");
  const std::string head = raw.substr(0, end);
  size_t pos = head.find("\r\n");
  r.line = head.substr(0, pos);
  while (pos != std::string::npos && pos < head.size()) {
    const size_t next = head.find("\r\n", pos + 2);
    // pos is the line break before this header. In "GET / HTTP/1.1\r\nHost: h" it is 14, so the
    // header starts at 16 and runs to the end.
    r.headers.push_back(head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2));
    pos = next;
  }
  if (end != std::string::npos) r.body = raw.substr(end + 4);
  return r;
}

std::vector<std::string> HeaderNames(const ParsedRequest& r) {
  std::vector<std::string> names;
  names.reserve(r.headers.size());
  for (const auto& h : r.headers) names.push_back(Lower(h.substr(0, h.find(':'))));
  std::sort(names.begin(), names.end());
  return names;
}

std::string HeaderValue(const ParsedRequest& r, const std::string& name) {
  for (const auto& h : r.headers) {
    const size_t colon = h.find(':');
    if (Lower(h.substr(0, colon)) == Lower(name)) {
      std::string v = h.substr(colon + 1);
      v.erase(0, v.find_first_not_of(' '));
      return v;
    }
  }
  return "<none>";
}

}  // namespace quorvane_test
