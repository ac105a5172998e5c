/*
 * Factories for the body kinds that need no encoding: each sets the kind and moves its argument
 * into the one member it uses.
 */
#include "quorvane/internal/request_body.h"

namespace quorvane::internal {

RequestBody RequestBody::Text(std::string text) {
  RequestBody b(Kind::Text);
  b.raw_ = std::move(text);
  return b;
}

RequestBody RequestBody::Bytes(std::string bytes) {
  RequestBody b(Kind::Bytes);
  b.raw_ = std::move(bytes);
  return b;
}

RequestBody RequestBody::Stream(std::shared_ptr<File> file) {
  RequestBody b(Kind::Stream);
  b.stream_ = std::move(file);
  return b;
}

}  // namespace quorvane::internal
