#include "platform/framework/internal/engine.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace platform::framework::internal::engine {

namespace {

using schema::Attribute;
using schema::AttributeKind;
using values::Value;
using Attributes = std::vector<Attribute>;

// The attribute's value in an object, also in a null or unknown one.
Value Member(const Value& object, const Attribute& a) { return object.AttributeValue(a.Name()); }

// Scores how well two set elements pair: 0 when they may not, more for a
// closer pair.
using Rank = std::function<int(const Value&, const Value&)>;

// Pairs as many elements of `planned` as possible with distinct elements of
// `other` (a maximum bipartite matching, by augmenting paths). Closer pairs
// are made first and kept unless a larger matching needs them undone.
// Unpaired elements get nullopt.
std::vector<std::optional<Value>> Correlate(const std::vector<Value>& planned, const std::vector<Value>& other,
                                            const Rank& rank) {
  const std::size_t n = planned.size();
  const std::size_t m = other.size();
  std::vector<int> ranks(n * m);
  int best = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      ranks[i * m + j] = rank(planned[i], other[j]);
      best = std::max(best, ranks[i * m + j]);
    }
  }
  std::vector<std::optional<std::size_t>> partner(n);  // planned -> other
  std::vector<std::optional<std::size_t>> owner(m);    // other -> planned
  std::vector<bool> seen;
  const std::function<bool(std::size_t, int)> augment = [&](std::size_t i, int floor) {
    for (std::size_t j = 0; j < m; ++j) {
      if (seen[j] || ranks[i * m + j] < floor) continue;
      seen[j] = true;
      if (owner[j] && !augment(*owner[j], floor)) continue;
      owner[j] = i;
      partner[i] = j;
      return true;
    }
    return false;
  };
  for (int floor = best; floor >= 1; --floor) {
    for (std::size_t i = 0; i < n; ++i) {
      if (partner[i]) continue;
      seen.assign(m, false);
      augment(i, floor);
    }
  }
  std::vector<std::optional<Value>> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (const auto& p = partner[i]) out[i] = other[*p];
  }
  return out;
}

bool Compatible(const Attributes& attrs, const Value& planned, const Value& config);

// A configuration element pairs with an equal planned one best, then with
// one it is compatible with.
int ConfigRank(const Attributes& attrs, const Value& planned, const Value& config) {
  if (planned == config) return 2;
  return Compatible(attrs, planned, config) ? 1 : 0;
}

// A planned value fits a configuration value when it agrees wherever the
// configuration says something. Only a computed attribute may be planned
// where its configuration is null; any other is planned as configured.
bool CompatibleValue(const Attribute& a, const Value& planned, const Value& config) {
  if (config.IsUnknown()) return true;
  if (config.IsNull()) return a.IsComputed() || planned.IsNull();
  if (!planned.IsKnown()) return planned.IsUnknown();
  if (a.Kind() == AttributeKind::SingleNested) return Compatible(a.NestedAttributes(), planned, config);
  if (a.Kind() == AttributeKind::SetNested) {
    if (planned.Elements().size() != config.Elements().size()) return false;
    const auto pairs = Correlate(planned.Elements(), config.Elements(), [&](const Value& p, const Value& c) {
      return ConfigRank(a.NestedAttributes(), p, c);
    });
    return std::all_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.has_value(); });
  }
  return planned == config;
}

bool Compatible(const Attributes& attrs, const Value& planned, const Value& config) {
  return std::all_of(attrs.begin(), attrs.end(),
                     [&](const Attribute& a) { return CompatibleValue(a, Member(planned, a), Member(config, a)); });
}

// Prior set elements correspond to planned ones that agree on every
// attribute that is not computed.
bool SameConfigured(const Attributes& attrs, const Value& planned, const Value& prior) {
  return std::all_of(attrs.begin(), attrs.end(), [&](const Attribute& a) {
    if (a.IsComputed()) return true;
    if (a.Kind() == AttributeKind::SingleNested && Member(planned, a).IsKnown() && Member(prior, a).IsKnown()) {
      return SameConfigured(a.NestedAttributes(), Member(planned, a), Member(prior, a));
    }
    return Member(planned, a) == Member(prior, a);
  });
}

// Whether the two agree on the optional and computed values that both know.
bool SameChosen(const Attributes& attrs, const Value& planned, const Value& prior) {
  return std::all_of(attrs.begin(), attrs.end(), [&](const Attribute& a) {
    const Value p = Member(planned, a);
    const Value s = Member(prior, a);
    if (!p.IsKnown() || !s.IsKnown()) return true;
    if (a.Kind() == AttributeKind::SingleNested) return SameChosen(a.NestedAttributes(), p, s);
    return !(a.IsOptional() && a.IsComputed()) || p == s;
  });
}

// A prior element pairs with an equal planned one best, then with one that
// also agrees on the values chosen where configuration or server may set
// them, then with one of the same configured values.
int PriorRank(const Attributes& attrs, const Value& planned, const Value& prior) {
  if (planned == prior) return 3;
  if (!SameConfigured(attrs, planned, prior)) return 0;
  return SameChosen(attrs, planned, prior) ? 2 : 1;
}

// The path of each object of a nested value at `p`: the value's own path
// for a single object, a step into the set for a set element.
path::Path ObjectPath(const Attribute& a, const path::Path& p, const Value& object) {
  return a.Kind() == AttributeKind::SetNested ? p.AtSetValue(object) : p;
}

// Rebuilds a known nested value (a single object or a set of objects) at
// path `p` with `element` applied to each object, its path and its
// configuration counterpart. Elements that become equal are an error on
// the set.
Value MapNested(const Attribute& a, const path::Path& p, const Value& planned, const Value& config,
                diag::Diagnostics& d,
                const std::function<Value(const path::Path& at, const Value& planned, const Value& config)>& element) {
  if (a.Kind() == AttributeKind::SingleNested) return element(p, planned, config);
  const auto pairs = Correlate(planned.Elements(), config.Elements(), [&](const Value& pe, const Value& ce) {
    return ConfigRank(a.NestedAttributes(), pe, ce);
  });
  std::vector<Value> elements;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // An element with no configuration counterpart is left as it is.
    const Value& pe = planned.Elements()[i];
    elements.push_back(pairs[i] ? element(ObjectPath(a, p, pe), pe, *pairs[i]) : pe);
  }
  Value set = Value::Set(a.Type().ElementType(), std::move(elements));
  if (set.Elements().size() < planned.Elements().size()) {
    d.AddAttributeError(p, "Duplicate Set Element",
                        "Two elements of the set become identical once defaults are applied. Give one of them a "
                        "value that tells them apart, or remove one of them.");
  }
  return set;
}

// Steps 2 and 3 share this walk: `unset` decides the planned value of an
// attribute whose configuration is null; configured nested values are
// entered element by element.
struct UnsetWalk {
  std::function<void(const Attribute&, Value&)> unset;
  diag::Diagnostics& diagnostics;

  [[nodiscard]] Value operator()(const Attributes& attrs, const path::Path& parent, const Value& planned,
                                 const Value& config) const {
    if (!planned.IsKnown()) return planned;  // an unknown set element stays unknown
    auto members = planned.Members();
    for (const auto& a : attrs) {
      const Value c = Member(config, a);
      Value& p = members.insert({a.Name(), Value::Null(a.Type())}).first->second;
      if (c.IsNull()) {
        unset(a, p);
      } else if (a.IsNested() && c.IsKnown() && p.IsKnown()) {
        p = MapNested(a, parent.AtName(a.Name()), p, c, diagnostics,
                      [&](const path::Path& at, const Value& pe, const Value& ce) {
                        return (*this)(a.NestedAttributes(), at, pe, ce);
                      });
      }
    }
    return Value::Object(planned.GetType(), std::move(members));
  }
};

struct ModifyScope {
  const Context& ctx;
  const Value& config;
  const Value& prior;
  const Value& planned;
  const privatestate::ProviderData& prior_private;
  PlanResult& result;
};

Value RunModifiers(const ModifyScope& scope, const Attributes& attrs, const path::Path& parent, const Value& planned,
                   const Value& prior, const Value& config) {
  if (!planned.IsKnown()) return planned;  // an unknown set element stays unknown
  auto members = planned.Members();
  for (const auto& a : attrs) {
    const path::Path p = parent.AtName(a.Name());
    const Value state_value = Member(prior, a);
    const Value config_value = Member(config, a);
    Value& plan_value = members.insert({a.Name(), Value::Null(a.Type())}).first->second;
    for (const auto& m : a.PlanModifiers()) {
      planmodifier::Request req{p,           config_value,  state_value,          plan_value,         scope.config,
                                scope.prior, scope.planned, a.SemanticEquality(), scope.prior_private};
      planmodifier::Response resp{plan_value, false, {}};
      m->PlanModify(scope.ctx, req, resp);
      scope.result.diagnostics.Append(resp.Diagnostics);
      plan_value = resp.PlanValue;
      const auto& rr = scope.result.requires_replace;
      if (resp.RequiresReplace && std::find(rr.begin(), rr.end(), p) == rr.end()) {
        scope.result.requires_replace.push_back(p);
      }
    }
    if (!a.IsNested() || !plan_value.IsKnown()) continue;
    if (a.Kind() == AttributeKind::SingleNested) {
      plan_value = RunModifiers(scope, a.NestedAttributes(), p, plan_value, state_value, config_value);
      continue;
    }
    const auto& nested = a.NestedAttributes();
    const auto priors = Correlate(plan_value.Elements(), state_value.Elements(),
                                  [&](const Value& pe, const Value& se) { return PriorRank(nested, pe, se); });
    const auto configs = Correlate(plan_value.Elements(), config_value.Elements(),
                                   [&](const Value& pe, const Value& ce) { return ConfigRank(nested, pe, ce); });
    const Value null_element = Value::Null(a.Type().ElementType());
    std::vector<Value> elements;
    for (std::size_t i = 0; i < plan_value.Elements().size(); ++i) {
      const Value& element = plan_value.Elements()[i];
      elements.push_back(RunModifiers(scope, nested, ObjectPath(a, p, element), element,
                                      priors[i].value_or(null_element), configs[i].value_or(null_element)));
    }
    plan_value = Value::Set(a.Type().ElementType(), std::move(elements));
  }
  return Value::Object(planned.GetType(), std::move(members));
}

// Only the provider sets an attribute that is computed and nothing else.
bool IsReadOnly(const Attribute& a) { return a.IsComputed() && !a.IsOptional() && !a.IsRequired(); }

// Checks the attributes of a configured object: read-only ones left unset
// (an unknown value is a value too), required ones set, then the validators
// of every known value, nested objects entered one by one.
void ValidateAttributes(const Context& ctx, const Attributes& attrs, const path::Path& parent, const Value& config,
                        diag::Diagnostics& d) {
  if (!config.IsKnown()) return;
  for (const auto& a : attrs) {
    const path::Path p = parent.AtName(a.Name());
    const Value v = Member(config, a);
    if (IsReadOnly(a) && !v.IsNull()) {
      d.AddAttributeError(
          p, "Invalid Configuration for Read-Only Attribute",
          "Attribute " + p.String() +
              " is read-only: the provider sets its value. Remove the configuration line that sets it.");
      continue;
    }
    if (a.IsRequired() && v.IsNull()) {
      d.AddAttributeError(p, "Missing Configuration for Required Attribute",
                          "Attribute " + p.String() + " is required: set a value for it in the configuration.");
      continue;
    }
    if (!v.IsKnown()) continue;
    if (a.Kind() == AttributeKind::Int64 && !v.AsNumber().ToInt64()) {
      d.AddAttributeError(p, "Invalid Attribute Value",
                          "Attribute " + p.String() + " value must be a 64-bit integer, got: " + v.AsNumber().Text() +
                              ".");
      continue;
    }
    for (const auto& validator : a.Validators()) {
      validator::Response resp;
      validator->Validate(ctx, {p, v}, resp);
      d.Append(resp.Diagnostics);
    }
    if (a.Kind() == AttributeKind::SingleNested) ValidateAttributes(ctx, a.NestedAttributes(), p, v, d);
    if (a.Kind() == AttributeKind::SetNested) {
      for (const auto& e : v.Elements()) ValidateAttributes(ctx, a.NestedAttributes(), p.AtSetValue(e), e, d);
    }
  }
}

// After the defaults: a top-level default that means the same as the prior
// state's value (false for a null that says none) is planned in the prior
// form, so that it asks for no change.
Value PriorFormsOfDefaults(const Attributes& attrs, Value planned, const Value& prior, const Value& config) {
  if (!planned.IsKnown() || !prior.IsKnown()) return planned;
  for (const auto& a : attrs) {
    if (!a.Default() || !Member(config, a).IsNull()) continue;
    const Value s = Member(prior, a);
    if (semantic::Equal(a.SemanticEquality(), Member(planned, a), s)) planned = planned.WithAttribute(a.Name(), s);
  }
  return planned;
}

}  // namespace

PlanResult PlanResourceChange(const Context& ctx, const schema::Schema& schema, const Value& prior,
                              const Value& proposed, const Value& config,
                              const privatestate::ProviderData& prior_private) {
  PlanResult result{proposed, {}, {}};
  if (!proposed.IsKnown()) return result;

  const auto& attrs = schema.Attributes;
  const auto to_default = [](const Attribute& a, Value& p) {
    if (a.Default()) p = *a.Default();
  };
  const auto to_unknown = [](const Attribute& a, Value& p) {
    if (a.IsComputed() && !a.Default()) p = Value::Unknown(a.Type());
  };
  Value planned = UnsetWalk{to_default, result.diagnostics}(attrs, path::Path(), proposed, config);
  if (result.diagnostics.HasError()) return result;
  planned = PriorFormsOfDefaults(attrs, std::move(planned), prior, config);
  if (planned != prior) planned = UnsetWalk{to_unknown, result.diagnostics}(attrs, path::Path(), planned, config);
  const Value before_modifiers = planned;
  const ModifyScope scope{ctx, config, prior, before_modifiers, prior_private, result};
  planned = RunModifiers(scope, attrs, path::Path(), before_modifiers, prior, config);

  if (!planned.Conforms(schema.ObjectType())) {
    result.diagnostics.AddError("Invalid Plan Modification",
                                "A plan modifier produced a value of the wrong type. This is a bug in the provider.");
    return result;
  }
  result.planned = std::move(planned);
  return result;
}

diag::Diagnostics ValidateConfig(const Context& ctx, const schema::Schema& schema, const Value& config) {
  diag::Diagnostics d;
  ValidateAttributes(ctx, schema.Attributes, path::Path(), config, d);
  return d;
}

}  // namespace platform::framework::internal::engine
