/*
 * Resolves paths of attribute names inside an object value, for the templates that read and write
 * single attributes. TypeAt checks a path against the type alone, ValueAt relies on that check
 * before it reads, and WithValueAt builds a changed copy, leaving root as it was.
 */
#include "platform/framework/tfsdk.h"

namespace platform::framework::tfsdk::detail {

namespace {

void Unsupported(diag::Diagnostics& d, const path::Path& p) {
  d.AddAttributeError(p, "Invalid Attribute Path",
                      "The provider addressed \"" + p.String() + "\", which is not an attribute of the schema.");
}

}  // namespace

const values::Type* TypeAt(const values::Type& root, const path::Path& p, diag::Diagnostics& d) {
  const values::Type* t = &root;
  for (const auto& step : p.Steps()) {
    t = step.kind == path::Path::Step::Kind::Attribute ? t->AttributeType(step.name) : nullptr;
    if (t == nullptr) {
      Unsupported(d, p);
      return nullptr;
    }
  }
  return t;
}

values::Value ValueAt(const values::Value& root, const path::Path& p, diag::Diagnostics& d) {
  const values::Type* type = TypeAt(root.GetType(), p, d);
  if (type == nullptr) return values::Value();
  values::Value v = root;
  // TypeAt has accepted each step as an attribute name, so the steps need no second check.
  for (const auto& step : p.Steps()) v = v.AttributeValue(step.name);
  return v;
}

values::Value WithValueAt(const values::Value& root, const path::Path& p, const values::Value& v,
                          diag::Diagnostics& d) {
  if (p.Empty()) return v;
  const auto& steps = p.Steps();
  // Walk down collecting the objects on the way, then rebuild upwards.
  std::vector<values::Value> chain{root};
  // Stops before the last step, which SetAttribute has already checked through TypeAt. For a.b.c
  // the chain holds root, a and a.b, so chain[i] is the parent of steps[i].
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    const values::Value& parent = chain.back();
    const values::Type* at = parent.GetType().AttributeType(steps[i].name);
    if (at == nullptr || at->Kind() != values::TypeKind::Object) {
      Unsupported(d, p);
      return root;
    }
    const values::Value* member = parent.Attribute(steps[i].name);
    chain.push_back(member != nullptr && member->IsKnown() ? *member : values::Value::Object(*at, {}));
  }
  values::Value current = v;
  for (std::size_t i = steps.size(); i-- > 0;) {
    // Only the root can still be null or unknown here; the walk down replaced such members with
    // empty objects.
    values::Value parent = chain[i].IsKnown() ? chain[i] : values::Value::Object(chain[i].GetType(), {});
    current = parent.WithAttribute(steps[i].name, std::move(current));
  }
  return current;
}

}  // namespace platform::framework::tfsdk::detail
