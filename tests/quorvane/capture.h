// A raw HTTP/1.1 listener on 127.0.0.1 for tests: it records every request's
// exact bytes and answers each with the reply the test chooses.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "quorvane/client.h"

namespace quorvane_test {

class CaptureServer {
 public:
  // Raw reply bytes for one raw request; empty bytes close the connection
  // without a reply.
  using Responder = std::function<std::string(const std::string& request)>;

  explicit CaptureServer(Responder responder);
  // Answers every request with the same reply.
  explicit CaptureServer(std::string reply);
  CaptureServer(const CaptureServer&) = delete;
  CaptureServer& operator=(const CaptureServer&) = delete;
  ~CaptureServer();

  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] std::vector<std::string> Requests() const;
  [[nodiscard]] int Connections() const { return connections_; }

  // A reply: the status line, the headers, Content-Length and the body.
  static std::string Reply(const std::string& statusLine, const std::map<std::string, std::string>& headers = {},
                           const std::string& body = {});
  static std::string JSON(const std::string& statusLine, const std::string& body);

 private:
  void Accept();
  void Serve(int fd);

  Responder responder_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mu_;
  std::vector<std::string> requests_;
  std::vector<int> clients_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// A client whose one server is `base` ("http://127.0.0.1:PORT/api").
std::shared_ptr<quorvane::APIClient> ClientAt(const std::string& base);

// The request line, header lines and body of a raw request.
struct ParsedRequest {
  std::string line;
  std::vector<std::string> headers;  // "Name: value", in order
  std::string body;
};
ParsedRequest Parse(const std::string& raw);
// The header names of a request, lower-cased and sorted.
std::vector<std::string> HeaderNames(const ParsedRequest& r);
// The value of a header, or "<none>".
std::string HeaderValue(const ParsedRequest& r, const std::string& name);

}  // namespace quorvane_test
