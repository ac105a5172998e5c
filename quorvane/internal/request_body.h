// A request body before the request is prepared.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "quorvane/error.h"
#include "quorvane/file.h"
#include "quorvane/internal/model.h"
#include "quorvane/internal/xml.h"

namespace quorvane::internal {

// A request body before encoding: a model (encoded as JSON or XML by the
// content type), a text, raw bytes, or an open file read to its end.
class RequestBody {
 public:
  enum class Kind { Model, Text, Bytes, Stream };

  template <class M>
  static RequestBody Model(const std::shared_ptr<const M>& model) {
    RequestBody b(Kind::Model);
    b.json_ = [model] {
      std::string out;
      if (auto err = model::Encode(out, *model)) return std::pair<std::string, error>(std::string(), err);
      return std::pair<std::string, error>(std::move(out), error());
    };
    b.xml_ = [model] { return xml::Encode(*model); };
    return b;
  }
  static RequestBody Text(std::string text);
  static RequestBody Bytes(std::string bytes);
  static RequestBody Stream(std::shared_ptr<File> file);

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] const std::string& Raw() const { return raw_; }
  [[nodiscard]] const std::shared_ptr<File>& Stream() const { return stream_; }
  [[nodiscard]] std::pair<std::string, error> JSON() const { return json_(); }
  [[nodiscard]] std::pair<std::string, error> XML() const { return xml_(); }

 private:
  explicit RequestBody(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string raw_;
  std::shared_ptr<File> stream_;
  std::function<std::pair<std::string, error>()> json_;
  std::function<std::pair<std::string, error>()> xml_;
};

}  // namespace quorvane::internal
