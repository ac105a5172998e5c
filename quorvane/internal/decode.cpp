/*
 * Recognises JSON and XML content types by pattern and puts reply bodies into temporary files.
 */
#include "quorvane/internal/decode.h"

#include <re2/re2.h>

namespace quorvane::internal {

namespace {

// Compiled at their first use: most plug-in processes make no REST call.
const re2::RE2& JsonContentPattern() {
  static const re2::RE2 pattern("(?i:(?:application|text)/(?:[^;]+\\+)?json)");
  return pattern;
}
const re2::RE2& XmlContentPattern() {
  static const re2::RE2 pattern("(?i:(?:application|text)/(?:[^;]+\\+)?xml)");
  return pattern;
}

}  // namespace

// The match is unanchored, so parameters after the type do no harm: "application/problem+json;
// charset=utf-8" matches, with "problem+" taken by the optional group.
bool IsJSONContentType(std::string_view contentType) {
  return re2::RE2::PartialMatch(re2::StringPiece(contentType.data(), contentType.size()), JsonContentPattern());
}

bool IsXMLContentType(std::string_view contentType) {
  return re2::RE2::PartialMatch(re2::StringPiece(contentType.data(), contentType.size()), XmlContentPattern());
}

error DecodeFile(std::shared_ptr<File>& target, const std::string& body) {
  auto [file, err] = File::CreateTemp("HttpClientFile");
  if (err) return err;
  // Set before the write, so the target holds the new file even when Write or Rewind fails.
  target = file;
  if (auto werr = file->Write(body)) return werr;
  return file->Rewind();
}

}  // namespace quorvane::internal
