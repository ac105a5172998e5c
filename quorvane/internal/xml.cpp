/*
 * Reads XML into a plain Element tree and converts element text to numbers and booleans. Parse
 * copies all it needs out of the tinyxml2 document, so the result outlives it. The converters trim
 * white space, take empty text as zero or false, and otherwise demand that the whole text be
 * consumed.
 */
#include "quorvane/internal/xml.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>

namespace quorvane::internal::xml {

namespace {

// Joins only the element's own text: <a>x<b>y</b>z</a> gives "xz" for a, with b as a child.
// Comments and attributes are dropped. Recursion goes as deep as the elements nest.
Element Convert(const tinyxml2::XMLElement* e) {
  Element out;
  out.name = e->Name();
  for (const tinyxml2::XMLNode* n = e->FirstChild(); n != nullptr; n = n->NextSibling()) {
    if (const auto* child = n->ToElement()) {
      out.children.push_back(Convert(child));
    } else if (const auto* text = n->ToText()) {
      out.text += text->Value();
    }
  }
  return out;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

error SyntaxError(const char* func, const std::string& text) {
  return NewError(std::string(func) + ": parsing " + Quote(text) + ": invalid syntax");
}

}  // namespace

std::pair<Element, error> Parse(std::string_view text) {
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    return {Element{}, NewError(std::string("XML syntax error: ") + doc.ErrorStr())};
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  // Reached by a document that parses but holds no element, such as a lone comment.
  if (root == nullptr) return {Element{}, NewError("EOF")};
  return {Convert(root), error()};
}

std::string Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&#34;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

error ParseInt64(const std::string& text, std::int64_t& out) {
  const std::string t = Trim(text);
  if (t.empty()) {
    out = 0;
    return {};
  }
  // from_chars accepts a leading minus but no plus, so a plus is stepped over.
  const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
  const auto [ptr, ec] = std::from_chars(begin, t.data() + t.size(), out);
  // The pointer test rejects trailing text: "12x" stops at the x. In that case out already holds
  // 12, so callers must look at the error first.
  if (ec != std::errc() || ptr != t.data() + t.size()) return SyntaxError("strconv.ParseInt", t);
  return {};
}

error ParseFloat32(const std::string& text, float& out) {
  const std::string t = Trim(text);
  if (t.empty()) {
    out = 0;
    return {};
  }
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec != std::errc() || ptr != t.data() + t.size()) return SyntaxError("strconv.ParseFloat", t);
  return {};
}

error ParseBool(const std::string& text, bool& out) {
  const std::string t = Trim(text);
  if (t.empty()) {
    out = false;
    return {};
  }
  // Only these spellings count; "yes" or "tRUE" is an error and leaves out as it was.
  if (t == "1" || t == "t" || t == "T" || t == "true" || t == "TRUE" || t == "True") {
    out = true;
  } else if (t == "0" || t == "f" || t == "F" || t == "false" || t == "FALSE" || t == "False") {
    out = false;
  } else {
    return SyntaxError("strconv.ParseBool", t);
  }
  return {};
}

error UnsupportedType(std::string_view type) { return NewError("xml: unsupported type: " + std::string(type)); }

}  // namespace quorvane::internal::xml
