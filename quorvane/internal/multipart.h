// A multipart/form-data body (RFC 7578) built in memory.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::internal {

class MultipartWriter {
 public:
  MultipartWriter();  // with a fresh random boundary

  [[nodiscard]] const std::string& Boundary() const { return boundary_; }
  // "multipart/form-data; boundary=" and the boundary.
  [[nodiscard]] std::string FormDataContentType() const;
  void WriteField(std::string_view name, std::string_view value);
  // A file part: Content-Type application/octet-stream.
  void WriteFile(std::string_view field, std::string_view fileName, std::string_view bytes);
  // The body with its closing delimiter.
  [[nodiscard]] std::string Close();

 private:
  void StartPart(const std::string& disposition, bool octetStream);
  std::string boundary_;
  std::string body_;
  bool hasParts_ = false;
};

}  // namespace quorvane::internal
