// HTTP exchange: header maps, requests and replies, and the HTTP client that
// sends them (replaceable through Configuration.HTTPClient).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvane/context.h"
#include "quorvane/error.h"
#include "quorvane/url.h"

namespace quorvane {

// Whether a text is an HTTP token, as method and header names are: one or
// more letters, digits and !#$%&'*+-.^_`|~.
bool IsHTTPToken(std::string_view text);

// "content-type" becomes "Content-Type"; a name that is not an HTTP token
// stays as it is.
std::string CanonicalHeaderKey(std::string_view name);

// Header names to their values, in name order.
class Header {
 public:
  // Appends a value under the canonical form of the name.
  void Add(std::string_view name, std::string value);
  // Replaces the values under the canonical form of the name.
  void Set(std::string_view name, std::string value);
  // Replaces the values under the name exactly as written.
  void SetRaw(std::string name, std::string value);
  void Del(std::string_view name);
  // The first value under the canonical form of the name; empty when none.
  [[nodiscard]] std::string Get(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> Values(std::string_view name) const;
  [[nodiscard]] bool Has(std::string_view name) const;
  [[nodiscard]] const std::map<std::string, std::vector<std::string>>& Entries() const { return entries_; }

 private:
  std::map<std::string, std::vector<std::string>> entries_;
};

struct HTTPRequest {
  std::string Method;
  quorvane::URL URL;
  quorvane::Header Header;
  std::optional<std::string> Body;  // absent: no body
  Context ctx;
};

struct HTTPResponse {
  int StatusCode = 0;
  std::string Status;  // code and reason phrase: "404 Not Found"
  std::string Proto;   // "HTTP/1.1"
  quorvane::Header Header;
  std::string Body;  // the whole body, readable as often as needed
};

// Sends requests; safe for concurrent use.
class HTTPClient {
 public:
  virtual ~HTTPClient() = default;
  // The reply, whatever its status, or a transport error; both when the
  // reply's body could not be read to its end (it then holds what came).
  virtual std::pair<std::shared_ptr<HTTPResponse>, error> Do(const HTTPRequest& request) = 0;
};

// The platform's client: TLS verified, proxies from the environment,
// redirects followed within the request's origin or up to https on the same
// host (see internal/redirect.h), connections kept and reused, no overall
// time-out.
std::shared_ptr<HTTPClient> NewDefaultHTTPClient();
// Why the platform's client cannot send anything (libcurl, which it loads at
// its first use, cannot be loaded); no error when it can.
error DefaultHTTPClientUnavailable();

// The standard reason phrase of a status code; empty when unknown.
std::string StatusText(int code);

}  // namespace quorvane
