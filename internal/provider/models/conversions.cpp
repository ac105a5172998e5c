/*
 * Turns server reply values into framework values and back for the state models. Meta members pass
 * through a MetaElement overload, which keeps a top-level null apart from text and leaves the rest
 * to the recursive MetaText; MetaMap then builds the map from the collected elements. List and id
 * helpers translate between absent or zero on the server's side and null in the state. No function
 * here keeps state between calls.
 */
#include "internal/provider/models/conversions.h"

#include <map>

namespace internal::provider::models {

namespace {

std::pair<fw::types::Map, fw::diag::Diagnostics> MetaMap(platform::values::NamedValues elements) {
  if (elements.empty()) return {fw::types::Map::Null(fw::types::StringType()), {}};
  return fw::types::MapValue(fw::types::StringType(), std::move(elements));
}

// Null is tested before MetaText is called, since MetaText would turn it into the text "<nil>" and
// the element would no longer be null.
platform::values::Value MetaElement(const quorvane::Value& value) {
  if (value.IsNull()) return platform::values::Value::Null(fw::types::StringType());
  return platform::values::Value::String(MetaText(value));
}

// A member of a meta record's map, by the type it is held as.
platform::values::Value MetaElement(const quorvane::MapValue& value) {
  // Wrapping the held type in a Value sends it through the overload above, so a member reads the
  // same whichever form of meta it came from.
  if (const auto* v = value.As<quorvane::Value>()) return MetaElement(*v);
  if (const auto* o = value.As<quorvane::Object>()) return MetaElement(quorvane::Value(*o));
  if (const auto* a = value.As<quorvane::Array>()) return MetaElement(quorvane::Value(*a));
  if (const auto* d = value.As<double>()) return MetaElement(quorvane::Value(*d));
  return platform::values::Value::String(value.String());
}

}  // namespace

// Recurses into arrays and objects. The text is one-way: strings are not quoted, so the string
// "true" and the boolean true read alike.
std::string MetaText(const quorvane::Value& value) {
  if (value.IsNull()) return "<nil>";
  if (const auto* s = value.AsString()) return *s;
  if (const auto* b = value.AsBool()) return *b ? "true" : "false";
  if (const auto* d = value.AsNumber()) return quorvane::FormatShortest(*d);
  std::string out;
  if (const auto* a = value.AsArray()) {
    out = "[";
    for (size_t i = 0; i < a->size(); ++i) {
      if (i > 0) out += ' ';
      out += MetaText((*a)[i]);
    }
    return out + "]";
  }
  out = "map[";
  bool first = true;
  // Every other kind has returned by now, which is what allows the unchecked dereference. An
  // object with a: true and b: [null, "x"] gives "map[a:true b:[<nil> x]]".
  for (const auto& [key, member] : *value.AsObject()) {
    out += (first ? "" : " ") + key + ":" + MetaText(member);
    first = false;
  }
  return out + "]";
}

std::pair<fw::types::Map, fw::diag::Diagnostics> MapMetaFrom(const fw::Context&,
                                                             const std::optional<quorvane::Object>& meta) {
  platform::values::NamedValues elements;
  if (meta) {
    for (const auto& [name, value] : *meta) elements.emplace(name, MetaElement(value));
  }
  return MetaMap(std::move(elements));
}

std::pair<fw::types::Map, fw::diag::Diagnostics> MapMetaFrom(const fw::Context&, const quorvane::Map& meta) {
  platform::values::NamedValues elements;
  for (const auto& [name, value] : meta) elements.emplace(name, MetaElement(value));
  return MetaMap(std::move(elements));
}

std::pair<fw::types::Set, fw::diag::Diagnostics> SetOfStringsFrom(
    const fw::Context& ctx, const std::optional<std::vector<std::string>>& texts) {
  // Only an absent list is null; a present but empty one goes on to become a known empty set.
  if (!texts) return {fw::types::Set::Null(fw::types::StringType()), {}};
  return fw::types::SetValueFrom(ctx, fw::types::StringType(), *texts);
}

std::pair<fw::types::Set, fw::diag::Diagnostics> SetDomainNamesFrom(
    const fw::Context& ctx, const std::optional<std::vector<std::string>>& names) {
  return SetOfStringsFrom(ctx, names);
}

std::pair<std::vector<std::string>, fw::diag::Diagnostics> DomainNameElementsAs(const fw::Context& ctx,
                                                                                const fw::types::Set& names) {
  return ElementsOf<std::string>(ctx, names);
}

fw::types::Int64 NullableIdFrom(std::int64_t id) {
  return id == 0 ? fw::types::Int64::Null() : fw::types::Int64::Value(id);
}

std::int64_t CertificateIdOf(const quorvane::GetProxyHosts200ResponseInnerCertificateId& id) {
  return id.Int64.value_or(0);
}

quorvane::GetProxyHosts200ResponseInnerCertificateId CertificateIdFor(const fw::types::Int64& id) {
  quorvane::GetProxyHosts200ResponseInnerCertificateId wrapper;
  // Set even for a null id, so the wrapper holds 0 rather than nothing; CertificateIdOf and
  // NullableIdFrom turn that 0 back into null.
  wrapper.Int64 = id.ValueInt64();
  return wrapper;
}

}  // namespace internal::provider::models
