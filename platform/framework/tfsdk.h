// Configuration, plan, state and ephemeral result as components see them:
// one object value of the schema's type, read into and written from records.
#pragma once

#include "platform/framework/types.h"

namespace platform::framework::tfsdk {

namespace detail {
// The type at a path of attribute names, or nullptr (with an error).
const values::Type* TypeAt(const values::Type& root, const path::Path& p, diag::Diagnostics& d);
// The value at a path of attribute names (null inside a null parent).
values::Value ValueAt(const values::Value& root, const path::Path& p, diag::Diagnostics& d);
// A copy of root with the value at the path replaced; null objects on the
// way become objects whose other attributes are null.
values::Value WithValueAt(const values::Value& root, const path::Path& p, const values::Value& v, diag::Diagnostics& d);
}  // namespace detail

class Data {
 public:
  Data() = default;
  explicit Data(values::Value raw) : Raw(std::move(raw)) {}

  values::Value Raw{};

  // Reads the whole object into a record whose fields name its attributes.
  template <Record R>
  diag::Diagnostics Get(const Context&, R& out) const {
    diag::Diagnostics d;
    Converter<R>::From(Raw, path::Path(), out, d);
    return d;
  }

  // Reads one attribute (a path of attribute names).
  template <class T>
  diag::Diagnostics GetAttribute(const Context&, const path::Path& p, T& out) const {
    diag::Diagnostics d;
    const values::Value v = detail::ValueAt(Raw, p, d);
    if (!d.HasError()) Converter<T>::From(v, p, out, d);
    return d;
  }
};

class WritableData : public Data {
 public:
  using Data::Data;

  // Replaces the whole object with the record's values.
  template <Record R>
  diag::Diagnostics Set(const Context&, const R& record) {
    diag::Diagnostics d;
    values::Value v = Converter<R>::To(record, Raw.GetType(), path::Path(), d);
    if (!d.HasError()) Raw = std::move(v);
    return d;
  }

  // Sets one attribute; on a null object the others become null.
  template <class T>
  diag::Diagnostics SetAttribute(const Context&, const path::Path& p, const T& value) {
    diag::Diagnostics d;
    const values::Type* type = detail::TypeAt(Raw.GetType(), p, d);
    if (type == nullptr) return d;
    const values::Value v = Converter<T>::To(value, *type, p, d);
    if (d.HasError()) return d;
    values::Value next = detail::WithValueAt(Raw, p, v, d);
    if (!d.HasError()) Raw = std::move(next);
    return d;
  }
};

class Config : public Data {
 public:
  using Data::Data;
};

class Plan : public WritableData {
 public:
  using WritableData::WritableData;
};

class State : public WritableData {
 public:
  using WritableData::WritableData;
  // The object is gone: Terraform drops it from its state.
  void RemoveResource(const Context&) { Raw = values::Value::Null(Raw.GetType()); }
};

// What an ephemeral resource's open call hands back.
class EphemeralResultData : public WritableData {
 public:
  using WritableData::WritableData;
};

}  // namespace platform::framework::tfsdk
