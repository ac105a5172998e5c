// The plan and validation engine: schema-driven work on whole values that
// the framework server runs around the component calls. What components may
// run themselves on the values they are given, semantic equality on whole
// objects, is public in semantic.h.
#pragma once

#include <vector>

#include "platform/framework/schema.h"

namespace platform::framework::internal::engine {

struct PlanResult {
  values::Value planned;
  std::vector<path::Path> requires_replace;
  diag::Diagnostics diagnostics;
};

// Plans a resource change from Terraform's proposed new state:
//  1. destroy (proposed null): the proposed value unchanged;
//  2. defaults for attributes whose configuration is null (set elements
//     that the defaults make identical are an error on the set); a
//     top-level one that means the same as the prior state's value by the
//     attribute's semantic equality keeps the prior form;
//  3. if that plan differs from the prior state, unknown for computed
//     attributes whose configuration is null and which have no default;
//  4. plan modifiers, collecting the paths that need a new object; they see
//     the object's private data as the prior state holds it.
// Nested attributes inside set elements follow their element, which is
// paired with its configuration and prior elements by a maximum matching
// (only computed attributes may differ from the configuration); a nested
// value that the plan removes is left alone.
PlanResult PlanResourceChange(const Context& ctx, const schema::Schema& schema, const values::Value& prior,
                              const values::Value& proposed, const values::Value& config,
                              const privatestate::ProviderData& prior_private = {});

// Checks a configuration, nested objects too (each set element on a path
// into the set): a read-only attribute (computed only) must not be set, not
// even to an unknown value; a required one must be; the validators of every
// known value run.
diag::Diagnostics ValidateConfig(const Context& ctx, const schema::Schema& schema, const values::Value& config);

}  // namespace platform::framework::internal::engine
