// Errors as values: an `error` is empty (no error) or refers to an error
// object whose text is its `Error()`. Callers test for a kind with As<T>().
#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace quorvane {

// The one operation every error kind offers.
class ErrorBase {
 public:
  virtual ~ErrorBase() = default;
  [[nodiscard]] virtual std::string Error() const = 0;
};

class error {
 public:
  error() = default;
  template <class E>
    requires std::is_base_of_v<ErrorBase, E>
  error(std::shared_ptr<E> impl) : impl_(std::move(impl)) {}  // NOLINT(google-explicit-constructor): implicit by design

  explicit operator bool() const { return impl_ != nullptr; }
  // The error text; empty for no error.
  [[nodiscard]] std::string Error() const { return impl_ ? impl_->Error() : std::string(); }

  // The error object when it is of kind E, else null.
  template <class E>
  [[nodiscard]] const E* As() const {
    return dynamic_cast<const E*>(impl_.get());
  }

 private:
  std::shared_ptr<const ErrorBase> impl_;
};

// A plain error with the given text.
error NewError(std::string text);

// The error of an API operation whose reply has an error status or cannot be
// decoded, or whose base URL cannot be resolved.
class GenericOpenAPIError : public ErrorBase {
 public:
  GenericOpenAPIError(std::string body, std::string text, std::any model = {})
      : body_(std::move(body)), error_(std::move(text)), model_(std::move(model)) {}

  [[nodiscard]] std::string Error() const override { return error_; }
  // The raw reply body; empty when no reply was read.
  [[nodiscard]] const std::string& Body() const { return body_; }
  // The decoded error model, when the operation decoded one.
  [[nodiscard]] const std::any& Model() const { return model_; }

 private:
  std::string body_;
  std::string error_;
  std::any model_;
};

// Whether an operation failed because what it names does not exist: its
// error text is the status text "404 Not Found".
bool IsNotFound(const error& err);

// Text in double quotes with quotes, backslashes and control bytes escaped,
// for error texts.
std::string Quote(std::string_view s);

// The name of a type as the error texts write it ("string", "int",
// "map[string]int", or the C++ name of any other type).
std::string TypeName(const std::type_info& type);

}  // namespace quorvane
