// A record's member map (its ToMap): JSON member name to a copy of the
// member's value.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "quorvane/error.h"

namespace quorvane {

namespace internal::model {

// The JSON text of a value, appended to `out` (defined in internal/model.h).
template <class T>
error Encode(std::string& out, const T& v);

// The default text form of a value: integers in decimal, texts unchanged,
// floating numbers in their shortest form, absent values "<nil>", anything
// else its JSON text (defined in internal/model.h).
template <class T>
std::string Text(const T& v);

}  // namespace internal::model

// A member value inside a member map, held as a copy with its own encoding.
class MapValue {
 public:
  template <class T>
  explicit MapValue(T value) : impl_(std::make_shared<const Impl<T>>(std::move(value))) {}

  // Appends the value's JSON text.
  error Encode(std::string& out) const { return impl_->Encode(out); }
  // The value's default text form.
  [[nodiscard]] std::string String() const { return impl_->String(); }
  // The value when it is held as a T, else null.
  template <class T>
  [[nodiscard]] const T* As() const {
    const auto* p = dynamic_cast<const Impl<T>*>(impl_.get());
    return p ? &p->value : nullptr;
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual error Encode(std::string& out) const = 0;
    [[nodiscard]] virtual std::string String() const = 0;
  };
  template <class T>
  struct Impl : Base {
    explicit Impl(T v) : value(std::move(v)) {}
    error Encode(std::string& out) const override { return internal::model::Encode(out, value); }
    [[nodiscard]] std::string String() const override { return internal::model::Text(value); }
    T value;
  };
  std::shared_ptr<const Base> impl_;
};

// A record's member map.
using Map = std::map<std::string, MapValue>;

}  // namespace quorvane
