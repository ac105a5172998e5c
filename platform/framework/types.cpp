/*
 * Converts between the framework's attribute values and the platform's untyped-by-C++ values,
 * reporting misfits as diagnostics. ToValue goes outwards and keeps null, unknown and known apart,
 * while the Read overloads come back through ReadScalar, which checks the type before it looks at
 * the state. The collection constructors check every element against the wanted type first and
 * wrap the data only when no error was added. All messages pass through AddError, so they share
 * one summary and one sentence frame.
 */
#include "platform/framework/types.h"

namespace platform::framework {

namespace types {

values::Type StringType() { return values::Type::String(); }
values::Type Int64Type() { return values::Type::Number(); }
values::Type BoolType() { return values::Type::Bool(); }
values::Type SetType(values::Type element) { return values::Type::Set(std::move(element)); }
values::Type MapType(values::Type element) { return values::Type::Map(std::move(element)); }
values::Type ObjectType(values::NamedTypes attributes) { return values::Type::Object(std::move(attributes)); }

namespace {

// Shared by the three scalar kinds: the value for their state and content.
template <class S>
values::Value ScalarToValue(const S& s, const values::Type& type, values::Value (*known)(const S&)) {
  // Null and unknown still need the type, because the result must say what kind of value is
  // absent. The callback runs only for known content.
  if (s.IsNull()) return values::Value::Null(type);
  if (s.IsUnknown()) return values::Value::Unknown(type);
  return known(s);
}

}  // namespace

values::Value String::ToValue() const {
  // The explicit template argument lets the lambda convert to the function pointer parameter,
  // since deduction would not accept a lambda there.
  return ScalarToValue<String>(*this, StringType(),
                               [](const String& s) { return values::Value::String(s.ValueString()); });
}

values::Value Int64::ToValue() const {
  return ScalarToValue<Int64>(*this, Int64Type(), [](const Int64& s) { return values::Value::Int(s.ValueInt64()); });
}

values::Value Bool::ToValue() const {
  return ScalarToValue<Bool>(*this, BoolType(), [](const Bool& s) { return values::Value::Bool(s.ValueBool()); });
}

std::pair<Set, diag::Diagnostics> SetValue(values::Type element, std::vector<values::Value> elements) {
  diag::Diagnostics d;
  for (const auto& e : elements) {
    // The loop goes on after a misfit, so one call reports every bad element. Errors carry an
    // empty path, as no key names the element.
    if (!e.Conforms(element)) convert::TypeMismatch(d, path::Path(), e.GetType(), element);
  }
  // The element type is moved only here or in the next line, after the loop has finished comparing
  // with it.
  if (d.HasError()) return {Set::Unknown(std::move(element)), d};
  return {Set(values::Value::Set(std::move(element), std::move(elements))), d};
}

std::pair<Map, diag::Diagnostics> MapValue(values::Type element, values::NamedValues elements) {
  diag::Diagnostics d;
  for (const auto& [k, e] : elements) {
    // Unlike in a set, the key can name the entry, so the error points at it.
    if (!e.Conforms(element)) convert::TypeMismatch(d, path::Path().AtMapKey(k), e.GetType(), element);
  }
  if (d.HasError()) return {Map::Unknown(std::move(element)), d};
  return {Map(values::Value::Map(std::move(element), std::move(elements))), d};
}

std::pair<Object, diag::Diagnostics> ObjectValue(const values::Type& type, values::NamedValues attributes) {
  diag::Diagnostics d;
  // Checked first because the attribute lookups below make sense for an object type alone.
  if (type.Kind() != values::TypeKind::Object) {
    convert::AddError(d, path::Path(), "an object cannot have the type " + type.FriendlyName());
    return {Object::Unknown(type), d};
  }
  for (const auto& [name, v] : attributes) {
    const values::Type* at = type.AttributeType(name);
    if (at == nullptr) {
      convert::AddError(d, path::Root(name), "the object type has no attribute \"" + name + "\"");
    } else if (!v.Conforms(*at)) {
      convert::TypeMismatch(d, path::Root(name), v.GetType(), *at);
    }
  }
  // With no error so far, each given name exists in the type, so a differing count means that some
  // are missing: a type with a and b but a value for a alone gives 1 against 2. After an earlier
  // error this message would only add noise.
  if (attributes.size() != type.AttributeTypes().size() && !d.HasError()) {
    convert::AddError(d, path::Path(), "every attribute of the object type needs a value");
  }
  if (d.HasError()) return {Object::Unknown(type), d};
  return {Object(values::Value::Object(type, std::move(attributes))), d};
}

}  // namespace types

namespace convert {

namespace {
constexpr const char* kSummary = "Value Conversion Error";
}

void AddError(diag::Diagnostics& d, const path::Path& p, std::string detail) {
  // Callers pass a fragment without capital or full stop, since it lands in the middle of this
  // sentence.
  detail = "The provider could not convert a value: " + detail + ".";
  if (p.Empty()) {
    d.AddError(kSummary, std::move(detail));
  } else {
    d.AddAttributeError(p, kSummary, std::move(detail));
  }
}

void TypeMismatch(diag::Diagnostics& d, const path::Path& p, const values::Type& have, const values::Type& want) {
  AddError(d, p, "a value of type " + have.FriendlyName() + " does not fit the type " + want.FriendlyName());
}

// Adds one error at most, and false tells the caller to stop before it reads any content.
bool RequireKnown(diag::Diagnostics& d, const path::Path& p, const values::Value& v, std::string_view target) {
  if (v.IsNull()) {
    AddError(d, p, "a null value cannot be read into a " + std::string(target));
    return false;
  }
  if (v.IsUnknown()) {
    AddError(d, p, "a value that is not known yet cannot be read into a " + std::string(target));
    return false;
  }
  return true;
}

namespace {

// Checks the type; returns false (after adding the error) when it differs.
bool SameType(const values::Value& v, const values::Type& want, const path::Path& p, diag::Diagnostics& d) {
  // Types must be equal here, and a null or unknown value of another type is refused as well.
  if (v.GetType() == want) return true;
  TypeMismatch(d, p, v.GetType(), want);
  return false;
}

template <class S>
void ReadScalar(const values::Value& v, const values::Type& type, const path::Path& p, S& out, diag::Diagnostics& d,
                auto content) {
  // On a type mismatch, or when content yields nothing, out keeps what it held before.
  if (!SameType(v, type, p, d)) return;
  if (v.IsNull()) {
    out = S::Null();
  } else if (v.IsUnknown()) {
    out = S::Unknown();
  } else if (auto c = content(v)) {
    out = S::Value(*c);
  }
}

}  // namespace

void Read(const values::Value& v, const path::Path& p, types::String& out, diag::Diagnostics& d) {
  // The optional is engaged even for an empty text, so "" is read as known and not skipped.
  ReadScalar(v, types::StringType(), p, out, d, [](const values::Value& x) { return std::optional(x.AsString()); });
}

void Read(const values::Value& v, const path::Path& p, types::Int64& out, diag::Diagnostics& d) {
  ReadScalar(v, types::Int64Type(), p, out, d, [&](const values::Value& x) {
    const auto i = x.AsNumber().ToInt64();
    // The error is added here because ReadScalar stays silent when content gives no number.
    if (!i) AddError(d, p, "the number " + x.AsNumber().Text() + " is not a 64-bit integer");
    return i;
  });
}

void Read(const values::Value& v, const path::Path& p, types::Bool& out, diag::Diagnostics& d) {
  // ReadScalar tests the optional and not the bool inside it, so false is read as a known value.
  ReadScalar(v, types::BoolType(), p, out, d, [](const values::Value& x) { return std::optional(x.AsBool()); });
}

}  // namespace convert

}  // namespace platform::framework
