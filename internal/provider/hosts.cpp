/*
 * Holds the parts of the host lifecycle that do not depend on the host kind: parsing import ids,
 * deriving data source attributes from resource attributes, and wording errors. The templates in
 * the header call the parsing and the wording, so each kind reports failures alike.
 */
#include "internal/provider/hosts.h"

#include <charconv>

namespace internal::provider {

namespace {

namespace schema = fw::schema;

// The flags and descriptions of a read-only copy of an attribute.
template <class A>
A ReadOnly(const schema::Attribute& a, bool input) {
  // Starts from a blank attribute, so whatever is not copied below stays at its default.
  A out;
  out.Name = a.Name();
  out.Required = input;
  out.Computed = !input;
  out.Description = a.Description();
  out.MarkdownDescription = a.MarkdownDescription();
  return out;
}

}  // namespace

std::optional<std::int64_t> ParseImportID(const std::string& id, fw::diag::Diagnostics& diags) {
  std::string_view digits = id;
  // from_chars takes a leading minus but no plus, so one plus is dropped: "+5" gives 5. In "+-5"
  // the plus stays and makes the parse fail, as otherwise it would pass as -5.
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  std::string problem;
  // "9223372036854775808" is one above the largest 64-bit value and is out of range. "12a" stops
  // at the letter, short of the end, and is invalid syntax, as is an empty id.
  if (ec == std::errc::result_out_of_range) {
    problem = "value out of range";
  } else if (ec != std::errc() || end != digits.data() + digits.size()) {
    problem = "invalid syntax";
  } else {
    return value;
  }
  diags.AddError("Client Error",
                 "Could not convert id to number, got error: parsing " + quorvane::Quote(id) + ": " + problem);
  return std::nullopt;
}

std::vector<schema::Attribute> ReadOnlyAttributes(const std::vector<schema::Attribute>& attributes,
                                                  std::string_view input) {
  std::vector<schema::Attribute> out;
  out.reserve(attributes.size());
  for (const schema::Attribute& a : attributes) {
    const bool required = !input.empty() && a.Name() == input;
    // There is no default case, so a new attribute kind needs its own case to appear in the
    // result.
    switch (a.Kind()) {
      case schema::AttributeKind::String:
        out.emplace_back(ReadOnly<schema::StringAttribute>(a, required));
        break;
      case schema::AttributeKind::Int64:
        out.emplace_back(ReadOnly<schema::Int64Attribute>(a, required));
        break;
      case schema::AttributeKind::Bool:
        out.emplace_back(ReadOnly<schema::BoolAttribute>(a, required));
        break;
      case schema::AttributeKind::Map: {
        auto m = ReadOnly<schema::MapAttribute>(a, required);
        // ReadOnly() copies only what all kinds share, so the element type has to be carried over
        // separately.
        m.ElementType = a.Type().ElementType();
        out.emplace_back(std::move(m));
        break;
      }
      case schema::AttributeKind::Set: {
        auto s = ReadOnly<schema::SetAttribute>(a, required);
        s.ElementType = a.Type().ElementType();
        out.emplace_back(std::move(s));
        break;
      }
      case schema::AttributeKind::SetNested: {
        auto s = ReadOnly<schema::SetNestedAttribute>(a, required);
        // The recursion passes no input name, so nested attributes are all computed, even one that
        // shares the name of the required input.
        s.NestedObject.Attributes = ReadOnlyAttributes(a.NestedAttributes());
        out.emplace_back(std::move(s));
        break;
      }
      case schema::AttributeKind::SingleNested: {
        auto s = ReadOnly<schema::SingleNestedAttribute>(a, required);
        s.Attributes = ReadOnlyAttributes(a.NestedAttributes());
        out.emplace_back(std::move(s));
        break;
      }
    }
  }
  return out;
}

std::string ActionFailed(std::string_view action, std::string_view noun, const std::string& text) {
  return "Unable to " + std::string(action) + " " + std::string(noun) + ", got error: " + text;
}

// CallFailed() hands this to ActionFailed(), giving for example "Unable to read proxy host, got
// error: the reply holds no proxy host".
std::string NoHostInReply(std::string_view noun) { return "the reply holds no " + std::string(noun); }

}  // namespace internal::provider
