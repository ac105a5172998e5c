/*
 * Chooses the proxy for a request from settings read out of the environment. FromEnvironment takes
 * the snapshot, and ProxyFor later picks a proxy by the request's scheme, parses it, and asks
 * UseProxy whether the host is exempt. Addresses are compared as 16 bytes throughout, so IPv4 and
 * IPv6 share one path through the exact and prefix matches. A result without URL and without error
 * means a direct connection.
 */
#include "quorvane/internal/proxy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace quorvane::internal {

namespace {

// An empty variable counts as unset, so an empty upper-case name still falls through to the
// lower-case one.
std::string Env(const char* upper, const char* lower) {
  for (const char* name : {upper, lower}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return v;
  }
  return {};
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

// An IP address as 16 bytes (IPv4 in its IPv6-mapped form).
struct IP {
  std::array<unsigned char, 16> bytes{};
  bool v4 = false;
};

std::optional<IP> ParseIP(const std::string& s) {
  IP ip;
  in_addr a4{};
  if (inet_pton(AF_INET, s.c_str(), &a4) == 1) {
    // Set only for dotted text. ParseCidr needs it to know whether a prefix length counts from bit
    // 0 or from bit 96.
    ip.v4 = true;
    ip.bytes[10] = ip.bytes[11] = 0xff;
    std::memcpy(ip.bytes.data() + 12, &a4, 4);
    return ip;
  }
  in6_addr a6{};
  if (inet_pton(AF_INET6, s.c_str(), &a6) == 1) {
    std::memcpy(ip.bytes.data(), &a6, 16);
    return ip;
  }
  return std::nullopt;
}

bool IsMapped4(const IP& ip) {
  return std::all_of(ip.bytes.begin(), ip.bytes.begin() + 10, [](unsigned char b) { return b == 0; }) &&
         ip.bytes[10] == 0xff && ip.bytes[11] == 0xff;
}

bool IsLoopback(const IP& ip) {
  if (IsMapped4(ip)) return ip.bytes[12] == 127;
  return std::all_of(ip.bytes.begin(), ip.bytes.begin() + 15, [](unsigned char b) { return b == 0; }) &&
         ip.bytes[15] == 1;
}

struct Cidr {
  IP base;
  int bits = 0;  // prefix length over the 16-byte form
  // Compares the leading bits, highest bit of each byte first; a length of 0 contains every
  // address.
  [[nodiscard]] bool Contains(const IP& ip) const {
    for (int i = 0; i < bits; ++i) {
      const int byte = i / 8, bit = 7 - i % 8;
      if (((base.bytes[byte] >> bit) & 1) != ((ip.bytes[byte] >> bit) & 1)) return false;
    }
    return true;
  }
};

std::optional<Cidr> ParseCidr(const std::string& s) {
  const size_t slash = s.find('/');
  if (slash == std::string::npos) return std::nullopt;
  auto ip = ParseIP(s.substr(0, slash));
  const std::string bitsText = s.substr(slash + 1);
  // At most three digits, so the stoi below can neither throw nor overflow.
  if (!ip || bitsText.empty() || bitsText.size() > 3 ||
      !std::all_of(bitsText.begin(), bitsText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int bits = std::stoi(bitsText);
  if (bits > (ip->v4 ? 32 : 128)) return std::nullopt;
  return Cidr{*ip, ip->v4 ? bits + 96 : bits};
}

// host:port split; a bracketed IPv6 host loses its brackets.
bool SplitHostPort(const std::string& s, std::string& host, std::string& port) {
  if (!s.empty() && s[0] == '[') {
    const size_t close = s.find(']');
    if (close == std::string::npos || close + 1 >= s.size() || s[close + 1] != ':') return false;
    host = s.substr(1, close - 1);
    port = s.substr(close + 2);
    return true;
  }
  const size_t colon = s.rfind(':');
  // More than one colon without brackets is a bare IPv6 address, not a host with a port; the
  // caller then takes the whole entry as the host.
  if (colon == std::string::npos || s.find(':') != colon) return false;
  host = s.substr(0, colon);
  port = s.substr(colon + 1);
  return true;
}

std::pair<std::optional<URL>, error> ParseProxy(const std::string& proxy) {
  if (proxy.empty()) return {std::nullopt, error()};
  auto [url, err] = ParseURL(proxy);
  // Text such as "proxy.example:3128" may fail to parse or come out without a host, hence the
  // second attempt with a scheme in front. When both attempts fail, the error reported is that of
  // the first, about the text as it was configured.
  if (err || url.Scheme.empty() || url.Host.empty()) {
    // A bare host:port is taken as an HTTP proxy.
    auto [withScheme, err2] = ParseURL("http://" + proxy);
    if (!err2) return {std::move(withScheme), error()};
  }
  if (err) return {std::nullopt, NewError("invalid proxy address " + Quote(RedactURL(proxy)) + ": " + err.Error())};
  return {std::move(url), error()};
}

// Returns false at the first entry that matches; localhost and loopback addresses are exempt
// before the list is read.
bool UseProxy(const std::string& noProxy, const URL& request) {
  std::string host = Lower(request.Hostname());
  std::string port = request.Port();
  // Filling in the default port lets an entry "example.com:443" match an https URL that names no
  // port.
  if (port.empty()) port = request.Scheme == "https" ? "443" : "80";
  if (host == "localhost") return false;
  const auto ip = ParseIP(host);
  if (ip && IsLoopback(*ip)) return false;

  size_t start = 0;
  while (start <= noProxy.size()) {
    size_t comma = noProxy.find(',', start);
    if (comma == std::string::npos) comma = noProxy.size();
    std::string entry = Lower(Trim(std::string_view(noProxy).substr(start, comma - start)));
    // For the last entry comma equals the list's size, so start passes the end and the loop stops.
    start = comma + 1;
    if (entry.empty()) continue;
    if (entry == "*") return false;
    if (const auto cidr = ParseCidr(entry)) {
      if (ip && cidr->Contains(*ip)) return false;
      // A block can only match an address, so it is never tried as a host name.
      continue;
    }
    std::string entryHost, entryPort;
    if (SplitHostPort(entry, entryHost, entryPort)) {
      if (entryHost.empty()) continue;
    } else {
      entryHost = entry;
      if (entryHost.size() > 2 && entryHost.front() == '[' && entryHost.back() == ']') {
        entryHost = entryHost.substr(1, entryHost.size() - 2);
      }
    }
    const bool portMatches = entryPort.empty() || entryPort == port;
    if (const auto entryIP = ParseIP(entryHost)) {
      if (ip && entryIP->bytes == ip->bytes && portMatches) return false;
      continue;
    }
    // "example.com" matches it and its subdomains, ".example.com" and
    // "*.example.com" only the subdomains.
    if (entryHost.rfind("*.", 0) == 0) entryHost.erase(0, 1);
    // The dot in front keeps matches on label borders: "example.com" becomes ".example.com", which
    // ends "api.example.com" but not "badexample.com". The bare host is then compared without that
    // dot.
    const bool matchHost = entryHost[0] != '.';
    if (matchHost) entryHost.insert(0, 1, '.');
    const bool suffix = host.size() >= entryHost.size() &&
                        host.compare(host.size() - entryHost.size(), entryHost.size(), entryHost) == 0;
    if ((suffix || (matchHost && host == entryHost.substr(1))) && portMatches) return false;
  }
  return true;
}

}  // namespace

ProxyConfig ProxyConfig::FromEnvironment() {
  ProxyConfig cfg;
  cfg.HTTPProxy = Env("HTTP_PROXY", "http_proxy");
  cfg.HTTPSProxy = Env("HTTPS_PROXY", "https_proxy");
  cfg.NoProxy = Env("NO_PROXY", "no_proxy");
  cfg.CGI = std::getenv("REQUEST_METHOD") != nullptr;
  return cfg;
}

std::pair<std::optional<URL>, error> ProxyConfig::ProxyFor(const URL& request) const {
  std::string proxy;
  if (request.Scheme == "https") {
    proxy = HTTPSProxy;
  } else if (request.Scheme == "http") {
    proxy = HTTPProxy;
  }
  // Parsed before the exemptions are looked at, so a malformed proxy setting is an error for
  // exempt hosts too. Schemes other than http and https leave the text empty and get no proxy.
  auto [url, err] = ParseProxy(proxy);
  if (err) return {std::nullopt, err};
  if (!url) return {std::nullopt, error()};
  // CGI servers pass request headers as HTTP_ variables, so a client's "Proxy" header would arrive
  // as HTTP_PROXY. The refusal applies only when an HTTP proxy is configured.
  if (request.Scheme == "http" && CGI) {
    return {std::nullopt, NewError("refusing to use HTTP_PROXY value in CGI environment")};
  }
  if (!UseProxy(NoProxy, request)) return {std::nullopt, error()};
  return {std::move(url), error()};
}

}  // namespace quorvane::internal
