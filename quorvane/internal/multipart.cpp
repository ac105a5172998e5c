/*
 * Builds the form body in one growing string. Each field or file goes through StartPart, which
 * writes the delimiter and headers, and then has its bytes appended unchanged. The boundary drawn
 * in the constructor is shared by the delimiters and the content type. Close ends the body and
 * moves it out, so it comes last.
 */
#include "quorvane/internal/multipart.h"

#include <random>

namespace quorvane::internal {

namespace {

// Form parameter values in double quotes, backslashes and quotes escaped.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

MultipartWriter::MultipartWriter() {
  static const char hex[] = "0123456789abcdef";
  std::random_device rd;
  for (int i = 0; i < 30; ++i) {
    // One random byte gives two digits, high half first: 0xa7 becomes "a7", and 30 rounds make 60
    // characters.
    const auto b = static_cast<unsigned>(rd()) & 0xff;
    boundary_ += hex[b >> 4];
    boundary_ += hex[b & 15];
  }
}

std::string MultipartWriter::FormDataContentType() const { return "multipart/form-data; boundary=" + boundary_; }

void MultipartWriter::StartPart(const std::string& disposition, bool octetStream) {
  // The CRLF before a later delimiter ends the previous part's content, which is appended without
  // one.
  body_ += (hasParts_ ? "\r\n--" : "--") + boundary_ + "\r\n";
  body_ += "Content-Disposition: " + disposition + "\r\n";
  if (octetStream) body_ += "Content-Type: application/octet-stream\r\n";
  body_ += "\r\n";
  hasParts_ = true;
}

void MultipartWriter::WriteField(std::string_view name, std::string_view value) {
  StartPart("form-data; name=" + Quoted(name), false);
  body_ += value;
}

void MultipartWriter::WriteFile(std::string_view field, std::string_view fileName, std::string_view bytes) {
  StartPart("form-data; name=" + Quoted(field) + "; filename=" + Quoted(fileName), true);
  body_ += bytes;
}

std::string MultipartWriter::Close() {
  body_ += "\r\n--" + boundary_ + "--\r\n";
  return std::move(body_);
}

}  // namespace quorvane::internal
