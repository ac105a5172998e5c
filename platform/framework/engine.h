// The plan and validation engine: schema-driven work on whole values that
// the protocol side runs around the component calls.
#pragma once

#include <vector>

#include "platform/framework/schema.h"

namespace platform::framework::engine {

struct PlanResult {
  values::Value planned;
  std::vector<path::Path> requires_replace;
  diag::Diagnostics diagnostics;
};

// Plans a resource change from Terraform's proposed new state:
//  1. destroy (proposed null): the proposed value unchanged;
//  2. defaults for attributes whose configuration is null (set elements
//     that the defaults make identical are an error on the set);
//  3. if that plan differs from the prior state, unknown for computed
//     attributes whose configuration is null and which have no default;
//  4. plan modifiers, collecting the paths that need a new object.
// Nested attributes inside set elements follow their element, which is
// paired with its configuration and prior elements by a maximum matching
// (only computed attributes may differ from the configuration); a nested
// value that the plan removes is left alone.
PlanResult PlanResourceChange(const Context& ctx, const schema::Schema& schema, const values::Value& prior,
                              const values::Value& proposed, const values::Value& config);

// Checks a configuration, nested objects too (each set element on a path
// into the set): a read-only attribute (computed only) must not be set, not
// even to an unknown value; a required one must be; the validators of every
// known value run.
diag::Diagnostics ValidateConfig(const Context& ctx, const schema::Schema& schema, const values::Value& config);

}  // namespace platform::framework::engine
