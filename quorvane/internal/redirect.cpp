/*
 * Turns one reply into the next request, into nothing when there is no redirect to follow, or into
 * an error when the redirect is refused. The target is resolved against the request just sent, but
 * its origin is checked against the caller's first request. The function keeps no state: the
 * caller passes in the count of redirects followed.
 */
#include "quorvane/internal/redirect.h"

#include <algorithm>
#include <string>

namespace quorvane::internal {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The host name in lower case, the port with the scheme's default filled in.
std::pair<std::string, std::string> HostAndPort(const URL& u) {
  std::string port = u.Port();
  if (port.empty()) port = u.Scheme == "https" ? "443" : "80";
  return {Lower(u.Hostname()), port};
}

// Whether credentials meant for `origin` may go to `target`: the same scheme,
// host and port, or https on the same host in place of http.
bool MayReceiveCredentials(const URL& origin, const URL& target) {
  if (target.Scheme != "http" && target.Scheme != "https") return false;
  const auto [host, port] = HostAndPort(origin);
  const auto [targetHost, targetPort] = HostAndPort(target);
  if (host != targetHost) return false;
  if (origin.Scheme == target.Scheme) return port == targetPort;
  // Here the schemes differ, so this is http going to https. Ports are not compared, since the
  // defaults 80 and 443 would never agree.
  return origin.Scheme == "http";
}

}  // namespace

std::pair<std::optional<HTTPRequest>, error> FollowRedirect(const HTTPRequest& first, const HTTPRequest& sent,
                                                            const HTTPResponse& reply, int followed) {
  const int code = reply.StatusCode;
  const bool resends = code == 307 || code == 308;
  if (!resends && code != 301 && code != 302 && code != 303) return {};
  const std::string location = reply.Header.Get("Location");
  if (location.empty()) return {};
  auto [ref, err] = ParseURL(location);
  if (err) return {std::nullopt, NewError("failed to parse Location header " + Quote(location) + ": " + err.Error())};
  // A relative Location refers to the URL that gave the reply, which after earlier redirects may
  // not be the first one.
  URL target = sent.URL.ResolveReference(ref);
  // Holds target by reference, so it must not be called after target is moved into the next
  // request.
  const auto refused = [&target](const std::string& why) {
    return std::pair<std::optional<HTTPRequest>, error>(std::nullopt,
                                                        NewError("redirect to " + Quote(target.Redacted()) +
                                                                 " refused: " + why));
  };
  if (followed >= kMaxRedirects)
    return {std::nullopt, NewError("stopped after " + std::to_string(kMaxRedirects) + " redirects")};
  // The origin check alone would miss this: after http to https on one host, a redirect back to
  // http matches the first request again.
  if (sent.URL.Scheme == "https" && target.Scheme == "http") return refused("from https to http");
  if (!MayReceiveCredentials(first.URL, target)) {
    return refused("it leaves " + Quote(first.URL.Scheme + "://" + first.URL.Host));
  }
  const bool read = sent.Method == "GET" || sent.Method == "HEAD";
  // A 303 passes this test, so a POST answered 303 goes on as a GET.
  if ((code == 301 || code == 302) && !read) {
    return refused(reply.Status + " would send the " + sent.Method + " again as a GET" +
                   (sent.Body ? " without its body" : ""));
  }
  HTTPRequest next{sent.Method, std::move(target), sent.Header, sent.Body, sent.ctx};
  if (!resends) {
    next.Body.reset();
    if (next.Method != "HEAD") next.Method = "GET";
  }
  return {std::move(next), error()};
}

}  // namespace quorvane::internal
