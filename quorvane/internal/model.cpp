#include "quorvane/internal/model.h"

#include <cfloat>
#include <cmath>

namespace quorvane::internal::model {

error WrapperEncodingError(std::string_view type) {
  return NewError("json: error calling MarshalJSON for type " + std::string(type) + ": unexpected end of JSON input");
}

error TypeMismatch(const json::Node& n, const std::string& type, Site site) {
  return error(std::make_shared<json::UnmarshalTypeError>(n.Describe(), type, std::string(site.record),
                                                          std::string(site.member)));
}

error MissingRequired(std::string_view json) {
  return NewError("no value given for required property " + std::string(json));
}

error UnknownMember(std::string_view name) {
  std::string quoted;
  json::WriteString(quoted, name);
  return NewError("json: unknown field " + quoted);
}

error NoMatch(UnionKind kind, std::string_view type) {
  return NewError(std::string("data failed to match schemas in ") + (kind == UnionKind::AnyOf ? "anyOf(" : "oneOf(") +
                  std::string(type) + ")");
}

error ManyMatches(std::string_view type) {
  return NewError("data matches more than one schema in oneOf(" + std::string(type) + ")");
}

// Walks both texts together, since one ASCII letter may match two or three input bytes; `ascii`
// must be pure ASCII.
bool EqualFold(std::string_view input, std::string_view ascii) {
  size_t i = 0;
  for (const char want : ascii) {
    if (i >= input.size()) return false;
    const auto b = static_cast<unsigned char>(input[i]);
    char got = 0;
    if (b < 0x80) {
      got = static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
      ++i;
    } else if (input.substr(i, 3) == "\xE2\x84\xAA") {  // KELVIN SIGN folds to k
      got = 'k';
      i += 3;
    } else if (input.substr(i, 2) == "\xC5\xBF") {  // LATIN SMALL LETTER LONG S folds to s
      got = 's';
      i += 2;
    } else {
      return false;
    }
    const char w = want >= 'A' && want <= 'Z' ? static_cast<char>(want + ('a' - 'A')) : want;
    if (got != w) return false;
  }
  // Leftover input means no match: "ids" against "id" fails here.
  return i == input.size();
}

// Goes by the source text, so 5.0 and 1e3 are refused although whole.
bool NumberToInt64(const json::Node& n, std::int64_t& out) {
  if (n.kind != Value::Kind::Number || n.text.find_first_of(".eE") != std::string_view::npos) {
    return false;
  }
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), v);
  if (ec != std::errc() || ptr != n.text.data() + n.text.size()) return false;
  out = v;
  return true;
}

bool NumberToFloat32(const json::Node& n, float& out) {
  if (n.kind != Value::Kind::Number) return false;
  float v = 0;
  const auto [ptr, ec] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), v);
  // This code covers both too large and too small, so the 64-bit value decides: 1e39 fails, -1e-50
  // becomes -0.
  if (ec == std::errc::result_out_of_range) {
    if (std::fabs(n.number) > FLT_MAX) return false;
    v = std::signbit(n.number) ? -0.0F : 0.0F;  // below the smallest float: rounds to zero
  } else if (ec != std::errc()) {
    return false;
  }
  out = v;
  return true;
}

}  // namespace quorvane::internal::model
