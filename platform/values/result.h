// Errors as values: a Result holds either a value or the text of what went
// wrong. Nothing in the values layer throws past its interface.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform::values {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  // Implicit by design.
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  [[nodiscard]] const T& value() const& { return std::get<0>(data_); }
  [[nodiscard]] T& value() & { return std::get<0>(data_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(data_)); }
  [[nodiscard]] const Error& error() const { return std::get<1>(data_); }

  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, Error> data_;
};

inline Error MakeError(std::string message) { return Error{std::move(message)}; }

}  // namespace platform::values
