/*
 * Reads JSON text into a tree of nodes, converts nodes to values and writes values back as text.
 * Parse runs a recursive descent parser that fills the tree in place, and ToValue copies such a
 * tree into a Value. Write appends to a string that the caller owns, recursing through arrays and
 * objects, and Marshal wraps it for a fresh string. Both directions share the handling of broken
 * UTF-8: a bad byte becomes U+FFFD instead of an error.
 */
#include "quorvane/internal/json.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace quorvane::internal::json {

// --- errors ----------------------------------------------------------------

std::string UnmarshalTypeError::Error() const {
  // Without a record and a field there is no place to name. With record "Host" and field "id" the
  // text reads "into field Host.id of type ...".
  if (record_.empty() && field_.empty()) {
    return "json: cannot unmarshal " + value_ + " into value of type " + type_;
  }
  return "json: cannot unmarshal " + value_ + " into field " + record_ + "." + field_ + " of type " + type_;
}

// Called on the way out of nested records: the member goes in front of the path so far and the
// record is replaced. An error at field "b", wrapped for member "a", then names "a.b". This error
// stays unchanged; a new one is returned.
error UnmarshalTypeError::Within(std::string_view record, std::string_view member) const {
  std::string field(member);
  if (!field_.empty()) field += "." + field_;
  return error(std::make_shared<UnmarshalTypeError>(value_, type_, std::string(record), field));
}

// Only numbers carry their source text, so that a message can show which number did not fit.
std::string Node::Describe() const {
  switch (kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Number: return "number " + std::string(text);
    case Value::Kind::String: return "string";
    case Value::Kind::Array: return "array";
    case Value::Kind::Object: return "object";
  }
  return "value";
}

// --- reader ----------------------------------------------------------------

namespace {

// Reading, copying, writing and freeing a value each recurse once per level
// of nesting: the bound keeps any reply well within a thread's stack, with
// sanitizers too. No reply of the API comes near it.
constexpr int kMaxDepth = 1000;

std::string QuoteChar(char c) {
  if (c == '\'') return "'\\''";
  if (c == '"') return "'\"'";
  if (c == '\n') return "'\\n'";
  if (c == '\r') return "'\\r'";
  if (c == '\t') return "'\\t'";
  // Works on single bytes: of a multi-byte character only the byte at hand is shown, such as
  // '\xc3'.
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u >= 0x7f) {
    static const char hex[] = "0123456789abcdef";
    return std::string("'\\x") + hex[u >> 4] + hex[u & 0xf] + "'";
  }
  return std::string("'") + c + "'";
}

// The rough decimal magnitude (floor of log10) of a well-formed JSON number
// whose conversion was out of range: below 0 means it underflowed.
long long DecimalMagnitude(std::string_view num) {
  size_t i = num.empty() || num[0] != '-' ? 0 : 1;
  const size_t intStart = i;
  while (i < num.size() && num[i] >= '0' && num[i] <= '9') ++i;
  const size_t intEnd = i;
  size_t fracStart = intEnd, fracEnd = intEnd;
  if (i < num.size() && num[i] == '.') {
    fracStart = ++i;
    while (i < num.size() && num[i] >= '0' && num[i] <= '9') ++i;
    fracEnd = i;
  }
  long long exp = 0;
  if (i < num.size() && (num[i] == 'e' || num[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < num.size() && (num[i] == '+' || num[i] == '-')) neg = num[i++] == '-';
    for (; i < num.size(); ++i) {
      // Further digits are dropped once the exponent is huge. That keeps the product from
      // overflowing and leaves room for the digit count added below, while the sign of the result
      // stays right.
      if (exp < LLONG_MAX / 20) exp = exp * 10 + (num[i] - '0');
    }
    if (neg) exp = -exp;
  }
  for (size_t k = intStart; k < intEnd; ++k) {
    // The first nonzero integer digit decides: "1e400" gives 1 - 1 + 400 = 400, and "250" gives 2.
    if (num[k] != '0') return static_cast<long long>(intEnd - k) - 1 + exp;
  }
  for (size_t k = fracStart; k < fracEnd; ++k) {
    // With no nonzero integer digit the fraction decides: in "0.001e-400" the 1 is the third
    // decimal, so the result is -3 - 400 = -403.
    if (num[k] != '0') return -static_cast<long long>(k - fracStart + 1) + exp;
  }
  // Every digit is zero, which ranks below any magnitude.
  return LLONG_MIN;
}

// Writes one to four bytes by the size of the code point: U+20AC becomes E2 82 AC. Surrogates are
// not checked here; ParseString replaces unpaired ones before it calls this.
void AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

namespace {

// Each parsing step returns true with pos_ just past what it read, or false with the reason in
// err_. Callers return at once on false, so the first failure is the one reported. Whitespace is
// skipped between tokens by the callers, not inside the token functions.
class Parser {
 public:
  explicit Parser(std::string_view in) : in_(in) {}

  error ParseDocument(Node& out) {
    SkipSpace();
    if (!ParseValue(out, 0)) return err_;
    SkipSpace();
    // Only whitespace may follow the value: "{} x" fails here at 'x'.
    if (pos_ < in_.size()) return Syntax("invalid character " + QuoteChar(in_[pos_]) + " after top-level value");
    return {};
  }

 private:
  bool Fail(error e) {
    err_ = std::move(e);
    return false;
  }
  error Syntax(std::string text) { return NewError(std::move(text)); }
  bool Eof() { return Fail(Syntax("unexpected end of JSON input")); }
  // Tests for the end of the input first, so callers may use it without checking that a character
  // is left.
  bool Unexpected(const std::string& context) {
    if (pos_ >= in_.size()) return Eof();
    return Fail(Syntax("invalid character " + QuoteChar(in_[pos_]) + " " + context));
  }

  void SkipSpace() {
    while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\t' || in_[pos_] == '\n' || in_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // `depth` is the number of arrays and objects around this value; a container passes its own
  // level on to its children. pos_ must be on the value's first character.
  bool ParseValue(Node& out, int depth) {
    if (pos_ >= in_.size()) return Eof();
    const size_t start = pos_;
    bool ok = false;
    switch (in_[pos_]) {
      case '{': ok = ParseObject(out, depth + 1); break;
      case '[': ok = ParseArray(out, depth + 1); break;
      case '"':
        out.kind = Value::Kind::String;
        ok = ParseString(out.string);
        break;
      case 't': ok = ParseLiteral("true", out, Value::Kind::Bool, true); break;
      case 'f': ok = ParseLiteral("false", out, Value::Kind::Bool, false); break;
      case 'n': ok = ParseLiteral("null", out, Value::Kind::Null, false); break;
      default:
        if (in_[pos_] == '-' || (in_[pos_] >= '0' && in_[pos_] <= '9')) {
          ok = ParseNumber(out);
        } else {
          return Unexpected("looking for beginning of value");
        }
    }
    // The source slice of the value, without the whitespace around it; for a string it includes
    // the quotes and the raw escapes.
    if (ok) out.text = in_.substr(start, pos_ - start);
    return ok;
  }

  // Reads just the word's length: "nul" ends too early and "nulx" fails at 'x'. What follows a
  // complete word, as in "truex", is left for the caller to reject.
  bool ParseLiteral(std::string_view word, Node& out, Value::Kind kind, bool value) {
    for (size_t k = 0; k < word.size(); ++k, ++pos_) {
      if (pos_ >= in_.size()) return Eof();
      if (in_[pos_] != word[k]) {
        return Unexpected("in literal " + std::string(word) + " (expecting " + QuoteChar(word[k]) + ")");
      }
    }
    out.kind = kind;
    out.boolean = value;
    return true;
  }

  // Demands at least one digit, which is what refuses "-", "1." and "1e".
  bool Digits() {
    if (pos_ >= in_.size()) return Eof();
    if (in_[pos_] < '0' || in_[pos_] > '9') return Unexpected("in numeric literal");
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') ++pos_;
    return true;
  }

  bool ParseNumber(Node& out) {
    const size_t start = pos_;
    if (in_[pos_] == '-') ++pos_;
    if (pos_ >= in_.size()) return Eof();
    // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
    // rejects the 1.
    if (in_[pos_] == '0') {
      ++pos_;
    } else if (!Digits()) {
      return false;
    }
    if (pos_ < in_.size() && in_[pos_] == '.') {
      ++pos_;
      if (!Digits()) return false;
    }
    if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
      if (!Digits()) return false;
    }
    const std::string_view num = in_.substr(start, pos_ - start);
    out.kind = Value::Kind::Number;
    const auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), out.number);
    // from_chars reports overflow and underflow with the same code and leaves the output unset, so
    // the magnitude tells them apart. "1e400" (400) is an error; "-1e-400" (-400) becomes -0.0.
    if (ec == std::errc::result_out_of_range) {
      if (DecimalMagnitude(num) >= 0) {
        return Fail(error(std::make_shared<UnmarshalTypeError>("number " + std::string(num), "float64")));
      }
      out.number = num[0] == '-' ? -0.0 : 0.0;
    }
    return true;
  }

  // Reads exactly four digits in either case: "20ac" gives 0x20AC.
  bool Hex4(char32_t& out) {
    out = 0;
    for (int k = 0; k < 4; ++k, ++pos_) {
      if (pos_ >= in_.size()) return Eof();
      const char c = in_[pos_];
      int v = -1;
      if (c >= '0' && c <= '9') v = c - '0';
      if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
      if (v < 0) return Unexpected("in \\u hexadecimal character escape");
      out = out * 16 + static_cast<char32_t>(v);
    }
    return true;
  }

  // Starts on the opening quote, appends the decoded text to `out` and ends past the closing
  // quote. It serves both string values and object keys.
  bool ParseString(std::string& out) {
    ++pos_;  // opening quote
    while (true) {
      if (pos_ >= in_.size()) return Eof();
      const char c = in_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Control characters must be written as escapes; a raw newline or tab inside a string is
      // refused.
      if (static_cast<unsigned char>(c) < 0x20) return Unexpected("in string literal");
      if (c == '\\') {
        ++pos_;
        if (pos_ >= in_.size()) return Eof();
        const char e = in_[pos_++];
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            char32_t cp = 0;
            if (!Hex4(cp)) return false;
            if (cp >= 0xD800 && cp < 0xDC00) {
              // A high surrogate pairs with an immediately following low one.
              char32_t low = 0;
              // Both characters must be present before a second escape is tried. Otherwise the
              // high surrogate stands alone and becomes U+FFFD.
              if (pos_ + 1 < in_.size() && in_[pos_] == '\\' && in_[pos_ + 1] == 'u') {
                const size_t save = pos_;
                pos_ += 2;
                if (!Hex4(low)) return false;
                if (low >= 0xDC00 && low < 0xE000) {
                  // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200
                  // = 0x1F600.
                  cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else {
                  pos_ = save;
                  cp = 0xFFFD;
                }
              } else {
                cp = 0xFFFD;
              }
            } else if (cp >= 0xDC00 && cp < 0xE000) {
              cp = 0xFFFD;
            }
            AppendUTF8(out, cp);
            break;
          }
          // pos_ is already past the escape letter; stepping back makes the message name that
          // letter.
          default: --pos_; return Unexpected("in string escape code");
        }
        continue;
      }
      const auto [cp, len] = DecodeUTF8(in_, pos_);
      // The length tells a bad byte from a genuine U+FFFD, which takes three bytes in the input
      // and is copied like other text.
      if (cp == 0xFFFD && len == 1) {
        AppendUTF8(out, cp);
      } else {
        out.append(in_.substr(pos_, len));
      }
      pos_ += len;
    }
  }

  bool ParseArray(Node& out, int depth) {
    // The outermost container has depth 1, so 1000 nested levels pass and the next one fails. The
    // same bound counts arrays and objects together.
    if (depth > kMaxDepth) return Fail(Syntax("exceeded max depth"));
    out.kind = Value::Kind::Array;
    ++pos_;
    SkipSpace();
    if (pos_ < in_.size() && in_[pos_] == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      SkipSpace();
      // The element is added first and parsed in place. The reference stays valid, since the
      // nested calls grow only the element's own lists. After a failure a partly filled element
      // remains, which Parse discards.
      out.items.emplace_back();
      if (!ParseValue(out.items.back(), depth)) return false;
      SkipSpace();
      if (pos_ >= in_.size()) return Eof();
      // A comma must be followed by another value: "[1,]" fails because ']' cannot begin one.
      if (in_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (in_[pos_] == ']') {
        ++pos_;
        return true;
      }
      return Unexpected("after array element");
    }
  }

  bool ParseObject(Node& out, int depth) {
    if (depth > kMaxDepth) return Fail(Syntax("exceeded max depth"));
    out.kind = Value::Kind::Object;
    ++pos_;
    SkipSpace();
    if (pos_ < in_.size() && in_[pos_] == '}') {
      ++pos_;
      return true;
    }
    while (true) {
      SkipSpace();
      if (pos_ >= in_.size()) return Eof();
      // Also reached after a comma, so "{"a":1,}" is refused at the brace.
      if (in_[pos_] != '"') return Unexpected("looking for beginning of object key string");
      std::string name;
      if (!ParseString(name)) return false;
      SkipSpace();
      if (pos_ >= in_.size()) return Eof();
      if (in_[pos_] != ':') return Unexpected("after object key");
      ++pos_;
      SkipSpace();
      // Members keep their input order, and a repeated name is kept as a further entry; ToValue
      // settles which one counts.
      out.members.emplace_back(std::move(name), Node{});
      if (!ParseValue(out.members.back().second, depth)) return false;
      SkipSpace();
      if (pos_ >= in_.size()) return Eof();
      if (in_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (in_[pos_] == '}') {
        ++pos_;
        return true;
      }
      return Unexpected("after object key:value pair");
    }
  }

  std::string_view in_;
  size_t pos_ = 0;
  error err_;
};

}  // namespace

std::pair<Node, error> Parse(std::string_view text) {
  Node node;
  error err = Parser(text).ParseDocument(node);
  // An empty node is returned instead of the partial tree that a failed parse leaves behind.
  if (err) return {Node{}, err};
  return {std::move(node), error()};
}

// Copies the whole tree recursively. For nodes that came from Parse the recursion is bounded by
// the parser's depth limit.
Value ToValue(const Node& node) {
  switch (node.kind) {
    case Value::Kind::Null: return Value();
    case Value::Kind::Bool: return Value(node.boolean);
    case Value::Kind::Number: return Value(node.number);
    case Value::Kind::String: return Value(node.string);
    case Value::Kind::Array: {
      Array a;
      a.reserve(node.items.size());
      for (const auto& item : node.items) a.push_back(ToValue(item));
      return Value(std::move(a));
    }
    case Value::Kind::Object: {
      Object o;
      // The last of several equal names wins: {"a":1,"a":2} gives 2.
      for (const auto& [name, member] : node.members) o.insert_or_assign(name, ToValue(member));
      return Value(std::move(o));
    }
  }
  return Value();
}

// --- writer ----------------------------------------------------------------

void WriteString(std::string& out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // These three are legal in JSON as they are; escaped, they cannot open a tag or an entity
        // when the text is placed in HTML.
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        default:
          if (b < 0x20) {
            out += "\\u00";
            out += hex[b >> 4];
            out += hex[b & 0xF];
          } else {
            out += static_cast<char>(b);
          }
      }
      ++i;
      continue;
    }
    const auto [cp, len] = DecodeUTF8(s, i);
    // A bad byte is written as an escape, so it cannot make the output invalid UTF-8. A genuine
    // U+FFFD has length 3 and is copied below.
    if (cp == 0xFFFD && len == 1) {
      out += "\\ufffd";
    } else if (cp == 0x2028 || cp == 0x2029) {
      out += cp == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  out += '"';
}

void WriteInt(std::string& out, std::int64_t i) {
  // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminator,
  // so the length comes from r.ptr.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, r.ptr);
}

namespace {

// The shortest digits that read back to f, laid out without an exponent.
// std::to_chars in fixed form is not enough: where the exact value is as
// long as the shortest digits padded with zeros, it writes the exact value
// (float32 1e20 as 100000002004087734272).
template <class F>
std::string Fixed(F f) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));  // [-]d[.ddd]e[+-]dd
  std::string out;
  if (s.front() == '-') {
    out += '-';
    s.remove_prefix(1);
  }
  const size_t e = s.find('e');
  std::string digits;
  for (const char c : s.substr(0, e)) {
    if (c != '.') digits += c;
  }
  std::string_view exponent = s.substr(e + 1);
  // from_chars does not accept a leading plus sign.
  if (exponent.front() == '+') exponent.remove_prefix(1);
  int point = 0;  // the exponent, then the digits before the decimal point
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), point);
  // The exponent counts from after the first digit: 1.2345e+02 has digits "12345" and point 3,
  // which gives "123.45".
  point += 1;
  const auto count = static_cast<int>(digits.size());
  // Numbers below 1: 1.2e-04 gives point -3, so three zeros go between "0." and "12", making
  // 0.00012.
  if (point <= 0) {
    out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (point >= count) {
    out += digits + std::string(static_cast<size_t>(point - count), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  return out;
}

// Writes plain digits from `lowest` up to but not including `highest`, and an exponent outside
// that range. NaN and the infinities have no JSON form; they fail before anything is appended.
template <class F>
error WriteFloat(std::string& out, F f, F lowest, F highest) {
  if (!std::isfinite(f)) {
    return NewError(std::string("json: unsupported value: ") + (std::isnan(f) ? "NaN" : (f > 0 ? "+Inf" : "-Inf")));
  }
  const F abs = std::fabs(f);
  // Zero lies below `lowest` but is still written plainly; a negative zero comes out as "-0".
  if (abs == 0 || (abs >= lowest && abs < highest)) {
    out += Fixed(f);
    return {};
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  std::string text(buf, r.ptr);
  // e-07 becomes e-7; positive exponents keep their digits.
  const size_t n = text.size();
  // Only a two-digit exponent with a leading zero matches: "1e-07" loses the 0, while "1e-10" and
  // "1e-100" stay as they are.
  if (n >= 4 && text[n - 4] == 'e' && text[n - 3] == '-' && text[n - 2] == '0') {
    text.erase(n - 2, 1);
  }
  out += text;
  return {};
}

}  // namespace

error WriteFloat64(std::string& out, double d) { return WriteFloat(out, d, 1e-6, 1e21); }
// Works in float, so the shortest digits are those of a float: 0.1F is written as 0.1, where its
// value widened to double would need many more digits.
error WriteFloat32(std::string& out, float f) { return WriteFloat(out, f, 1e-6F, 1e21F); }

// Fails only on a number that is not finite, at whatever depth it sits. `out` then keeps the text
// written before it, so a caller must not use it after an error.
error Write(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: out += "null"; return {};
    case Value::Kind::Bool: out += *v.AsBool() ? "true" : "false"; return {};
    case Value::Kind::Number: return WriteFloat64(out, *v.AsNumber());
    case Value::Kind::String: WriteString(out, *v.AsString()); return {};
    case Value::Kind::Array: {
      out += '[';
      bool first = true;
      for (const auto& item : *v.AsArray()) {
        if (!first) out += ',';
        first = false;
        if (auto err = Write(out, item)) return err;
      }
      out += ']';
      return {};
    }
    case Value::Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [name, member] : *v.AsObject()) {
        if (!first) out += ',';
        first = false;
        WriteString(out, name);
        out += ':';
        if (auto err = Write(out, member)) return err;
      }
      out += '}';
      return {};
    }
  }
  return {};
}

std::pair<std::string, error> Marshal(const Value& v) {
  std::string out;
  // Drops the partial text on failure, so the string is empty whenever the error is set.
  if (auto err = Write(out, v)) return {std::string(), err};
  return {std::move(out), error()};
}

}  // namespace quorvane::internal::json
