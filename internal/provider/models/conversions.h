// The conversions that several state models share: the server's meta object
// into a map of strings, domain-name lists into sets and back, and the ids
// for which the server writes 0 when there is none.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/framework/framework.h"
#include "quorvane/map_value.h"
#include "quorvane/model_get_proxy_hosts_200_response_inner_certificate_id.h"
#include "quorvane/value.h"

namespace internal::provider::models {

namespace fw = platform::framework;

// The value of a (value, diagnostics) result, its diagnostics appended.
template <class T>
T Take(std::pair<T, fw::diag::Diagnostics> result, fw::diag::Diagnostics& diags) {
  diags.Append(result.second);
  return std::move(result.first);
}

// A known set of Element records, each a zero record filled by its Write
// from one reply item, in reply order; no items give an empty set.
template <class Element, class Item>
std::pair<fw::types::Set, fw::diag::Diagnostics> SetOfWritten(const fw::Context& ctx, const std::vector<Item>* items) {
  fw::diag::Diagnostics diags;
  std::vector<Element> elements;
  if (items != nullptr) {
    elements.reserve(items->size());
    for (const Item& item : *items) {
      Element element;
      element.Write(ctx, &item, diags);
      elements.push_back(std::move(element));
    }
  }
  auto set = Take(fw::types::SetValueFrom(ctx, Element::GetType(), elements), diags);
  return {std::move(set), std::move(diags)};
}

// An object of a Record: a zero record filled by its Write from one reply
// item.
template <class Record, class Item>
std::pair<fw::types::Object, fw::diag::Diagnostics> ObjectOfWritten(const fw::Context& ctx, const Item& item) {
  fw::diag::Diagnostics diags;
  Record record;
  record.Write(ctx, &item, diags);
  auto object = Take(fw::types::ObjectValueFrom(ctx, Record::GetType(), record), diags);
  return {std::move(object), std::move(diags)};
}

// The name of a list data source's one attribute, as a template argument.
template <size_t N>
struct AttributeName {
  // NOLINTNEXTLINE(google-explicit-constructor): implicit by design
  constexpr AttributeName(const char (&text)[N]) { std::copy_n(text, N, chars); }
  [[nodiscard]] constexpr std::string_view View() const { return {chars, N - 1}; }
  char chars[N]{};
};

// The state of a list data source: one set attribute of Element records,
// each written from one reply item, in reply order; no items give an empty
// set.
template <class Element, class Item, AttributeName Name>
struct ListOf {
  // The attribute `Name`; a member cannot share its record's name.
  fw::types::Set Items;

  static auto Attributes() {
    return fw::Fields(fw::Field(Name.View(), &ListOf::Items, fw::types::SetType(Element::GetType())));
  }
  void Write(const fw::Context& ctx, const std::vector<Item>& reply, fw::diag::Diagnostics& diags) {
    Items = Take(SetOfWritten<Element>(ctx, &reply), diags);
  }
};

// The elements of a set in its order: none for a null set; none and an error
// for an unknown one.
template <class T>
std::pair<std::vector<T>, fw::diag::Diagnostics> ElementsOf(const fw::Context& ctx, const fw::types::Set& set) {
  std::vector<T> out;
  fw::diag::Diagnostics diags = set.ElementsAs(ctx, out);
  return {std::move(out), std::move(diags)};
}

// The request-body element of each element record, by its Read, in order.
template <class Element>
auto ReadEach(const fw::Context& ctx, const std::vector<Element>& elements, fw::diag::Diagnostics& diags) {
  std::vector<decltype(std::declval<const Element&>().Read(ctx, diags))> out;
  out.reserve(elements.size());
  for (const Element& element : elements) out.push_back(element.Read(ctx, diags));
  return out;
}

// The text of a meta value: strings as they are, numbers in their shortest
// form, arrays "[a b]", objects "map[k:v]", null inside them "<nil>".
std::string MetaText(const quorvane::Value& value);

// An absent or empty meta object gives a null map; a member holding JSON
// null a null element; every other member its text.
std::pair<fw::types::Map, fw::diag::Diagnostics> MapMetaFrom(const fw::Context& ctx,
                                                             const std::optional<quorvane::Object>& meta);
// The same for a meta record's member map, whose members may also be held
// as strings, booleans or integers.
std::pair<fw::types::Map, fw::diag::Diagnostics> MapMetaFrom(const fw::Context& ctx, const quorvane::Map& meta);

// An absent list of texts gives a null set, any other a known set of them.
std::pair<fw::types::Set, fw::diag::Diagnostics> SetOfStringsFrom(const fw::Context& ctx,
                                                                  const std::optional<std::vector<std::string>>& texts);
// The domain names of a reply, as SetOfStringsFrom gives them.
std::pair<fw::types::Set, fw::diag::Diagnostics> SetDomainNamesFrom(
    const fw::Context& ctx, const std::optional<std::vector<std::string>>& names);
// The names of a set, as ElementsOf gives them.
std::pair<std::vector<std::string>, fw::diag::Diagnostics> DomainNameElementsAs(const fw::Context& ctx,
                                                                                const fw::types::Set& names);

// An id for which the server writes 0 when there is none: 0 becomes null.
// The attribute's semantic equality (ZeroIsNull) keeps a configured 0.
fw::types::Int64 NullableIdFrom(std::int64_t id);
// The integer of a certificate id; 0 for a string or no value.
std::int64_t CertificateIdOf(const quorvane::GetProxyHosts200ResponseInnerCertificateId& id);
// The certificate id that a body carries: the integer content (0 when null).
quorvane::GetProxyHosts200ResponseInnerCertificateId CertificateIdFor(const fw::types::Int64& id);

}  // namespace internal::provider::models
