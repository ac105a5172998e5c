#include "quorvane/url.h"

#include <algorithm>

namespace quorvane {

namespace {

enum class Mode { Path, PathSegment, Host, UserPassword, QueryComponent, Fragment };

bool In(std::string_view set, unsigned char c) { return set.find(static_cast<char>(c)) != std::string_view::npos; }

// RFC 3986's sub-delimiters, which the host, the userinfo and an encoded
// path or fragment keep as they are.
constexpr std::string_view kSubDelimiters = "!$&'()*+,;=";

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || In("-._~", c);
}

bool ShouldEscape(unsigned char c, Mode mode) {
  if (IsUnreserved(c)) return false;
  if (mode == Mode::Host && (In(kSubDelimiters, c) || In(":[]<>\"", c))) return false;
  switch (c) {
    case '$':
    case '&':
    case '+':
    case ',':
    case '/':
    case ':':
    case ';':
    case '=':
    case '?':
    case '@':
      switch (mode) {
        case Mode::Path: return c == '?';
        case Mode::PathSegment: return c == '/' || c == ';' || c == ',' || c == '?';
        case Mode::UserPassword: return c == '@' || c == '/' || c == '?' || c == ':';
        case Mode::QueryComponent: return true;
        case Mode::Fragment: return false;
        case Mode::Host: break;
      }
      break;
    default: break;
  }
  if (mode == Mode::Fragment && (c == '!' || c == '(' || c == ')' || c == '*')) return false;
  return true;
}

std::string Escape(std::string_view s, Mode mode) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (!ShouldEscape(c, mode)) {
      out += ch;
    } else if (c == ' ' && mode == Mode::QueryComponent) {
      out += '+';
    } else {
      out += '%';
      // The high four bits come first: "/" is 0x2F, so 2 and then 15 give "%2F".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int Unhex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::pair<std::string, error> Unescape(std::string_view s, Mode mode) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      if (i + 2 >= s.size() || Unhex(s[i + 1]) < 0 || Unhex(s[i + 2]) < 0) {
        return {std::string(), NewError("invalid URL escape " + Quote(s.substr(i, 3)))};
      }
      if (mode == Mode::Host && Unhex(s[i + 1]) < 8 && s.substr(i, 3) != "%25") {
        return {std::string(), NewError("invalid URL escape " + Quote(s.substr(i, 3)))};
      }
      i += 2;
    } else if (mode == Mode::Host && static_cast<unsigned char>(s[i]) < 0x80 &&
               ShouldEscape(static_cast<unsigned char>(s[i]), mode)) {
      return {std::string(), NewError("invalid character " + Quote(s.substr(i, 1)) + " in host name")};
    }
  }
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      out += static_cast<char>(Unhex(s[i + 1]) * 16 + Unhex(s[i + 2]));
      i += 2;
    } else if (s[i] == '+' && mode == Mode::QueryComponent) {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return {std::move(out), error()};
}

bool ValidEncoded(std::string_view s, Mode mode) {
  return std::all_of(s.begin(), s.end(), [mode](char c) {
    const auto u = static_cast<unsigned char>(c);
    return In(kSubDelimiters, u) || In(":@[]%", u) || !ShouldEscape(u, mode);
  });
}

bool ValidOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  if (port[0] != ':') return false;
  // A lone ":" passes, since no characters follow it, and the number's range is not checked.
  return std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::pair<std::string, error> ParseHost(std::string_view host) {
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.rfind(']');
    if (close == std::string_view::npos) return {std::string(), NewError("missing ']' in host")};
    const std::string_view colonPort = host.substr(close + 1);
    if (!ValidOptionalPort(colonPort)) {
      return {std::string(), NewError("invalid port " + Quote(colonPort) + " after host")};
    }
  } else if (const size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    const std::string_view colonPort = host.substr(colon);
    if (!ValidOptionalPort(colonPort)) {
      return {std::string(), NewError("invalid port " + Quote(colonPort) + " after host")};
    }
  }
  return Unescape(host, Mode::Host);
}

bool ValidUserinfo(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return IsUnreserved(u) || In(kSubDelimiters, u) || In(":%@", u);
  });
}

error SetPath(URL& u, std::string_view p) {
  auto [path, err] = Unescape(p, Mode::Path);
  if (err) return err;
  // For "/a%2Fb" the decoded path "/a/b" escapes to itself, so the raw text is kept; "/a%20b"
  // escapes back to the same text and needs none. The comparison must come before the path is
  // moved.
  u.RawPath = Escape(path, Mode::Path) == p ? std::string() : std::string(p);
  u.Path = std::move(path);
  return {};
}

// The position of the ":" that ends the reference's scheme; npos without one.
size_t SchemeEnd(std::string_view raw) {
  for (size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      // A scheme can't begin with a digit or "+", "-", ".", so "1a:b" has none.
      if (i == 0) break;
      continue;
    }
    return c == ':' ? i : std::string_view::npos;
  }
  return std::string_view::npos;
}

error Parse(URL& url, std::string_view raw) {
  if (std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return NewError("net/url: invalid control character in URL");
  }
  if (raw == "*") {
    url.Path = "*";
    return {};
  }
  std::string_view rest = raw;
  if (const size_t colon = SchemeEnd(raw); colon == 0) {
    return NewError("missing protocol scheme");
  } else if (colon != std::string_view::npos) {
    url.Scheme = std::string(raw.substr(0, colon));
    std::transform(url.Scheme.begin(), url.Scheme.end(), url.Scheme.begin(),
                   [](unsigned char x) { return static_cast<char>(std::tolower(x)); });
    rest = raw.substr(colon + 1);
  }
  if (!rest.empty() && rest.back() == '?' && std::count(rest.begin(), rest.end(), '?') == 1) {
    url.ForceQuery = true;
    rest.remove_suffix(1);
  } else if (const size_t q = rest.find('?'); q != std::string_view::npos) {
    url.RawQuery = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  if (rest.empty() || rest[0] != '/') {
    if (!url.Scheme.empty()) {
      url.Opaque = std::string(rest);
      return {};
    }
    if (rest.substr(0, rest.find('/')).find(':') != std::string_view::npos) {
      return NewError("first path segment in URL cannot contain colon");
    }
  }
  if ((!url.Scheme.empty() || rest.substr(0, 3) != "///") && rest.substr(0, 2) == "//") {
    std::string_view authority = rest.substr(2);
    rest = {};
    if (const size_t slash = authority.find('/'); slash != std::string_view::npos) {
      rest = authority.substr(slash);
      authority = authority.substr(0, slash);
    }
    const size_t at = authority.rfind('@');
    auto [host, err] = ParseHost(at == std::string_view::npos ? authority : authority.substr(at + 1));
    if (err) return err;
    url.Host = std::move(host);
    if (at != std::string_view::npos) {
      const std::string_view userinfo = authority.substr(0, at);
      if (!ValidUserinfo(userinfo)) return NewError("net/url: invalid userinfo");
      const size_t colon = userinfo.find(':');
      auto [user, uerr] = Unescape(userinfo.substr(0, colon), Mode::UserPassword);
      if (uerr) return uerr;
      std::optional<std::string> password;
      if (colon != std::string_view::npos) {
        auto [pass, perr] = Unescape(userinfo.substr(colon + 1), Mode::UserPassword);
        if (perr) return perr;
        password = std::move(pass);
      }
      url.User.emplace(std::move(user), std::move(password));
    }
  } else if (!url.Scheme.empty() && !rest.empty() && rest[0] == '/') {
    url.OmitHost = true;
  }
  return SetPath(url, rest);
}

// The reference path merged with the base path, its dot segments removed,
// with a leading "/" (RFC 3986, 5.2.3 and 5.2.4); empty when both are.
std::string ResolvePath(std::string_view base, std::string_view ref) {
  std::string full;
  if (ref.empty()) {
    full = base;
  } else if (ref[0] != '/') {
    // The reference replaces what follows the base's last slash: "/a/b" with "c" gives "/a/c".
    const size_t slash = base.rfind('/');
    full = std::string(base.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + std::string(ref);
  } else {
    full = ref;
  }
  if (full.empty()) return full;
  std::string out = "/";
  bool first = true;
  std::string_view remaining = full;
  std::string_view elem;
  for (bool more = true; more;) {
    const size_t slash = remaining.find('/');
    more = slash != std::string_view::npos;
    elem = remaining.substr(0, slash);
    remaining = more ? remaining.substr(slash + 1) : std::string_view();
    if (elem == ".") {
      first = false;
    } else if (elem == "..") {
      const size_t last = out.rfind('/');
      // Going up from the root keeps the leading slash, so "/../x" ends as "/x".
      out.erase(last == 0 ? 1 : last);
      first = last == 0;
    } else {
      if (!first) out += '/';
      out += elem;
      first = false;
    }
  }
  // A closing dot segment names a directory, so "/a/b/." becomes "/a/b/".
  if (elem == "." || elem == "..") out += '/';
  // A full path starting with "/" has an empty first element, which makes the result begin with
  // "//"; one slash is dropped here.
  if (out.size() > 1 && out[1] == '/') out.erase(0, 1);
  return out;
}

std::string EscapedRaw(const std::string& raw, const std::string& decoded, Mode mode) {
  if (!raw.empty() && ValidEncoded(raw, mode)) {
    auto [p, err] = Unescape(raw, mode);
    if (!err && p == decoded) return raw;
  }
  return Escape(decoded, mode);
}

}  // namespace

std::pair<URL, error> ParseURL(std::string_view raw) {
  const size_t hash = raw.find('#');
  const std::string_view main = raw.substr(0, hash);
  URL url;
  if (auto err = Parse(url, main)) {
    return {URL{}, NewError("parse " + Quote(RedactURL(main)) + ": " + err.Error())};
  }
  if (hash != std::string_view::npos && hash + 1 < raw.size()) {
    const std::string_view frag = raw.substr(hash + 1);
    auto [fragment, err] = Unescape(frag, Mode::Fragment);
    if (err) return {URL{}, NewError("parse " + Quote(RedactURL(raw)) + ": " + err.Error())};
    url.RawFragment = Escape(fragment, Mode::Fragment) == frag ? std::string() : std::string(frag);
    url.Fragment = std::move(fragment);
  }
  return {std::move(url), error()};
}

// Prefers RawPath, but only while it is well formed and decodes to Path; a stale one is ignored
// and Path is escaped afresh.
std::string URL::EscapedPath() const {
  if (!RawPath.empty() && ValidEncoded(RawPath, Mode::Path)) {
    auto [p, err] = Unescape(RawPath, Mode::Path);
    if (!err && p == Path) return RawPath;
  }
  if (Path == "*") return "*";
  return Escape(Path, Mode::Path);
}

std::string URL::String() const {
  std::string out;
  if (!Scheme.empty()) out += Scheme + ":";
  if (!Opaque.empty()) {
    out += Opaque;
  } else {
    if (!Scheme.empty() || !Host.empty() || User) {
      if (!(OmitHost && Host.empty() && !User)) {
        if (!Host.empty() || !Path.empty() || User) out += "//";
        if (User) {
          out += Escape(User->first, Mode::UserPassword);
          if (User->second) out += ":" + Escape(*User->second, Mode::UserPassword);
          out += "@";
        }
        out += Escape(Host, Mode::Host);
      }
    }
    const std::string path = EscapedPath();
    if (!path.empty() && path[0] != '/' && !Host.empty()) out += '/';
    // With nothing before it, "a:b" would read back as a scheme, so it is written "./a:b".
    if (out.empty() && path.substr(0, path.find('/')).find(':') != std::string::npos) out += "./";
    out += path;
  }
  if (ForceQuery || !RawQuery.empty()) out += "?" + RawQuery;
  if (!Fragment.empty()) out += "#" + EscapedRaw(RawFragment, Fragment, Mode::Fragment);
  return out;
}

std::string URL::Redacted() const { return RedactURL(String()); }

// Works on plain text without parsing it, so ParseURL can also use it on input that it has just
// rejected.
std::string RedactURL(std::string_view raw) {
  // The authority follows "//", at the start or after a scheme, and ends at
  // the path, query or fragment; the userinfo ends at its last "@". String()
  // escapes "@", ":" and "/" in user names and passwords, so the text form of
  // a parsed URL is split here as Parse split it.
  const size_t colon = SchemeEnd(raw);
  size_t start = colon == std::string_view::npos ? 0 : colon + 1;
  if (raw.substr(start, 2) != "//") return std::string(raw);
  start += 2;
  const std::string_view authority = raw.substr(start, raw.find_first_of("/?#", start) - start);
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(raw);
  const size_t pass = authority.substr(0, at).find(':');
  if (pass == std::string_view::npos) return std::string(raw);
  return std::string(raw.substr(0, start + pass + 1)) + "xxxxx" + std::string(raw.substr(start + at));
}

// Works on the text alone: "a/./b//c" gives "a/b/c", and an empty result becomes ".".
std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path[0] == '/';
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = path.substr(i, j - i);
    if (part.empty() || part == ".") {
      // skip
    } else if (part == "..") {
      // ".." removes the part before it. With none left, a rooted path drops it and a relative one
      // keeps it, so "a/../../b" gives "../b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += parts[k];
  }
  return out.empty() ? "." : out;
}

URL URL::JoinPath(const std::vector<std::string>& elements) const {
  std::vector<std::string> elems{EscapedPath()};
  elems.insert(elems.end(), elements.begin(), elements.end());
  const bool relative = elems[0].empty() || elems[0][0] != '/';
  // The borrowed slash makes CleanPath treat the path as rooted, so ".." can't climb above its
  // start; it is taken off again after cleaning.
  if (relative) elems[0] = "/" + elems[0];
  std::string joined;
  for (const auto& e : elems) {
    if (e.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += e;
  }
  std::string p = joined.empty() ? std::string() : CleanPath(joined);
  if (relative) p = p.substr(1);
  // CleanPath drops a closing slash, so the last element's own is put back.
  if (!elems.back().empty() && elems.back().back() == '/' && (p.empty() || p.back() != '/')) p += '/';
  URL out = *this;
  // An element with a bad escape, such as "50%", makes SetPath fail; the joined text is then taken
  // as an already decoded path.
  if (SetPath(out, p)) out.Path = p;
  return out;
}

// A reference with a scheme, host or user keeps its own authority and path, and only a missing
// scheme comes from this URL. Otherwise the authority is inherited and the paths are merged:
// "/a/b" with "../c" gives "/c".
URL URL::ResolveReference(const URL& ref) const {
  URL url = ref;
  if (ref.Scheme.empty()) url.Scheme = Scheme;
  std::string path;
  if (!ref.Scheme.empty() || !ref.Host.empty() || ref.User) {
    path = ResolvePath(ref.EscapedPath(), "");
  } else if (!ref.Opaque.empty() || (ref.Path.empty() && !Opaque.empty())) {
    if (ref.Opaque.empty()) url.Opaque = Opaque;
    url.User.reset();
    url.Host.clear();
    url.Path.clear();
    url.RawPath.clear();
    return url;
  } else {
    // A reference of just "#x" keeps the base's query but its own fragment; a wholly empty one
    // takes both from the base.
    if (ref.Path.empty() && !ref.ForceQuery && ref.RawQuery.empty()) {
      url.RawQuery = RawQuery;
      if (ref.Fragment.empty()) {
        url.Fragment = Fragment;
        url.RawFragment = RawFragment;
      }
    }
    url.Host = Host;
    url.User = User;
    path = ResolvePath(EscapedPath(), ref.EscapedPath());
  }
  // The path comes from escaped paths, so it unescapes.
  if (SetPath(url, path)) url.Path = path;
  return url;
}

// Pairs that are empty, contain ";" or don't unescape are skipped without an error. A repeated
// name collects its values in order, and a name without "=" gets an empty value.
Values URL::Query() const {
  Values values;
  std::string_view query = RawQuery;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    const size_t eq = pair.find('=');
    auto [name, nerr] = Unescape(pair.substr(0, eq), Mode::QueryComponent);
    if (nerr) continue;
    auto [value, verr] = Unescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1),
                                  Mode::QueryComponent);
    if (verr) continue;
    values[name].push_back(std::move(value));
  }
  return values;
}

std::string URL::Hostname() const {
  std::string_view h = Host;
  if (!h.empty() && h[0] == '[') {
    const size_t close = h.find(']');
    // For "[::1]:80" close is 4, so three characters from index 1 give "::1", without the
    // brackets.
    return std::string(h.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  const size_t colon = h.rfind(':');
  return std::string(colon == std::string_view::npos ? h : h.substr(0, colon));
}

std::string URL::Port() const {
  std::string_view h = Host;
  const size_t close = !h.empty() && h[0] == '[' ? h.find(']') : 0;
  if (close == std::string_view::npos) return {};
  const size_t colon = h.rfind(':');
  // In "[::1]" the last colon, at 2, lies before the bracket at 4 and belongs to the address, so
  // there is no port.
  if (colon == std::string_view::npos || colon < close) return {};
  return std::string(h.substr(colon + 1));
}

// "a/b c" becomes "a%2Fb%20c" here and "a%2Fb+c" in QueryEscape.
std::string PathEscape(std::string_view s) { return Escape(s, Mode::PathSegment); }
std::string QueryEscape(std::string_view s) { return Escape(s, Mode::QueryComponent); }

// Writes one pair for each value, so a name with an empty list leaves no trace.
std::string EncodeQuery(const Values& values) {
  std::string out;
  for (const auto& [name, list] : values) {
    const std::string key = QueryEscape(name);
    for (const auto& value : list) {
      if (!out.empty()) out += '&';
      out += key + "=" + QueryEscape(value);
    }
  }
  return out;
}

}  // namespace quorvane
