/*
 * Builds the ready-made validators for text, integer and flag attributes. Each factory composes an
 * error text and a documentation text, then passes them with a small predicate to Make, which
 * wraps all three in a shared Check. Check does the common work at validation time: it converts
 * the configuration value, runs the predicate and reports a failure with the value shown as a
 * configuration would write it.
 */
#include "platform/framework/validator.h"

#include <algorithm>
#include <functional>

namespace platform::framework {

namespace {

std::string Shown(const types::String& s) { return "\"" + s.ValueString() + "\""; }
std::string Shown(const types::Int64& i) { return std::to_string(i.ValueInt64()); }
std::string Shown(const types::Bool& b) { return b.ValueBool() ? "true" : "false"; }

// Shared body of every validator: read the value, test it, report on the
// attribute's path.
template <class A>
class Check : public validator::Validator {
 public:
  // The description continues a sentence that starts with the attribute's path, so it has no
  // capital or full stop: "Attribute size value must be between 1 and 5, got: 7."
  Check(std::string description, std::string markdown, std::function<bool(const A&)> test)
      : description_(std::move(description)), markdown_(std::move(markdown)), test_(std::move(test)) {}

  [[nodiscard]] std::string Description() const override { return description_; }
  [[nodiscard]] std::string MarkdownDescription() const override { return markdown_; }

  void Validate(const Context&, const validator::Request& req, validator::Response& resp) const override {
    A value;
    Converter<A>::From(req.ConfigValue, req.Path, value, resp.Diagnostics);
    // The order matters: the predicate comes last and so sees only converted, known values. An
    // error already in the response also ends the check here.
    if (resp.Diagnostics.HasError() || value.IsNull() || value.IsUnknown() || test_(value)) return;
    resp.Diagnostics.AddAttributeError(req.Path, "Invalid Attribute Value",
                                       "Attribute " + req.Path.String() + " " + description_ +
                                           ", got: " + Shown(value) + ".");
  }

 private:
  std::string description_;
  std::string markdown_;
  std::function<bool(const A&)> test_;
};

// A cannot be deduced from a lambda passed as std::function, so callers name it, as in
// Make<types::Bool>.
template <class A>
validator::Of<A> Make(std::string description, std::string markdown, std::function<bool(const A&)> test) {
  return {std::make_shared<const Check<A>>(std::move(description), std::move(markdown), std::move(test))};
}

// `text` between two `mark`s. Appended, not concatenated: GCC 12 at -O3
// reports a false -Wrestrict overlap for a literal + std::string here.
std::string Enclosed(char mark, const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.append(1, mark).append(text).append(1, mark);
  return out;
}

// A value as a configuration writes it: "a", 7, true.
std::string Literal(const std::string& text) { return Enclosed('"', text); }
std::string Literal(std::int64_t i) { return std::to_string(i); }
// The same as inline code, for documentation.
template <class T>
std::string Code(const T& value) {
  // The text a becomes `"a"` and the number 7 becomes `7`, as the overloads of Literal quote texts
  // only.
  return Enclosed('`', Literal(value));
}

// The items in the error's form ("a", "b") or in the documentation's
// (`"a"`, `"b"`).
template <class T>
std::string Listed(const std::vector<T>& items, bool markdown) {
  std::string out;
  for (const auto& i : items) {
    // An empty result marks the first item. This works even for an empty text, whose literal still
    // has its two quotes.
    if (!out.empty()) out += ", ";
    out += markdown ? Code(i) : Literal(i);
  }
  return out;
}

template <class T>
bool Contains(const std::vector<T>& items, const T& x) {
  return std::find(items.begin(), items.end(), x) != items.end();
}

}  // namespace

// Both texts are composed before the list is moved into the predicate, which then owns it for the
// validator's lifetime. With an empty list, every known value is rejected.
validator::String stringvalidator::OneOf(std::vector<std::string> allowed) {
  std::string description = "value must be one of: " + Listed(allowed, false);
  std::string markdown = "Allowed values: " + Listed(allowed, true) + ".";
  return Make<types::String>(std::move(description), std::move(markdown),
                             [allowed = std::move(allowed)](const types::String& s) {
                               return Contains(allowed, s.ValueString());
                             });
}

validator::Int64 int64validator::OneOf(std::vector<std::int64_t> allowed) {
  std::string description = "value must be one of: " + Listed(allowed, false);
  std::string markdown = "Allowed values: " + Listed(allowed, true) + ".";
  return Make<types::Int64>(std::move(description), std::move(markdown),
                            [allowed = std::move(allowed)](const types::Int64& i) {
                              return Contains(allowed, i.ValueInt64());
                            });
}

// Both ends are allowed: Between(1, 5) accepts 1 and 5 and rejects 0 and 6. If min is greater than
// max, no value passes.
validator::Int64 int64validator::Between(std::int64_t min, std::int64_t max) {
  return Make<types::Int64>("value must be between " + std::to_string(min) + " and " + std::to_string(max),
                            "Between " + Code(min) + " and " + Code(max) + ".", [min, max](const types::Int64& i) {
                              return i.ValueInt64() >= min && i.ValueInt64() <= max;
                            });
}

validator::Bool boolvalidator::Equals(bool want) {
  const std::string shown = want ? "true" : "false";
  // The wanted flag is captured by value because the validator outlives this call.
  return Make<types::Bool>("value must be " + shown, "Must be `" + shown + "`.",
                           [want](const types::Bool& b) { return b.ValueBool() == want; });
}

}  // namespace platform::framework
