// URLs: RFC 3986 reference parsing, path joining, and the escaping rules of
// path segments and query strings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvane/error.h"

namespace quorvane {

// Query parameters: name to values in order; names sorted.
using Values = std::map<std::string, std::vector<std::string>>;

struct URL {
  std::string Scheme;  // lower case
  std::string Opaque;  // rootless path of a URL with a scheme ("mailto:x")
  std::optional<std::pair<std::string, std::optional<std::string>>> User;  // user, password
  std::string Host;                                                        // host or host:port
  std::string Path;                                                        // decoded path
  std::string RawPath;  // the encoded path, when it differs from the default encoding
  bool OmitHost = false;
  bool ForceQuery = false;
  std::string RawQuery;
  std::string Fragment;
  std::string RawFragment;

  // The path as it goes on the wire.
  [[nodiscard]] std::string EscapedPath() const;
  [[nodiscard]] std::string String() const;
  // String() with the password, when there is one, written "xxxxx": the form
  // in which a URL is quoted in errors and logs.
  [[nodiscard]] std::string Redacted() const;
  // This URL with the elements joined to its path and the result cleaned.
  [[nodiscard]] URL JoinPath(const std::vector<std::string>& elements) const;
  // The URL that a reference names relative to this one, as a redirect's
  // Location does (RFC 3986, 5.2): dot segments resolved, the query and
  // fragment kept when the reference has neither path nor query.
  [[nodiscard]] URL ResolveReference(const URL& ref) const;
  // The parsed query; pairs that do not decode are left out.
  [[nodiscard]] Values Query() const;
  // "host" without the port; the host of a bracketed IPv6 literal unbracketed.
  [[nodiscard]] std::string Hostname() const;
  [[nodiscard]] std::string Port() const;
};

// Parses a URL reference. Errors read: parse "<text>": <reason>.
std::pair<URL, error> ParseURL(std::string_view raw);

// The text of a URL reference, parsable or not, with the password of its
// userinfo written "xxxxx" ("http://user:xxxxx@host/"); other text unchanged.
std::string RedactURL(std::string_view raw);

// Escapes text for one path segment: letters, digits and "-_.~$&+:=@" stay.
std::string PathEscape(std::string_view s);
// Escapes text for a query component: letters, digits and "-_.~" stay, a
// blank becomes "+".
std::string QueryEscape(std::string_view s);
// The query string of the values: names in byte order, each value as
// name=value, pairs joined by "&".
std::string EncodeQuery(const Values& values);
// Lexical path cleaning: repeated slashes, "." and ".." resolved, no
// trailing slash; "" becomes ".".
std::string CleanPath(std::string_view path);

}  // namespace quorvane
