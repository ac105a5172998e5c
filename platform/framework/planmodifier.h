// Plan modifiers: they adjust one attribute's planned value, or mark that a
// change of it needs a new object.
#pragma once

#include <memory>
#include <string>

#include "platform/framework/semantic.h"
#include "platform/framework/types.h"

namespace platform::framework::planmodifier {

struct Request {
  path::Path Path{};
  values::Value ConfigValue{};
  values::Value StateValue{};  // null on create
  values::Value PlanValue{};
  // The whole resource objects (state null on create, plan null on destroy).
  values::Value Config{};
  values::Value State{};
  values::Value Plan{};
  // The attribute's, if it states one.
  semantic::SemanticEquality SemanticEquality{};
};

struct Response {
  values::Value PlanValue{};
  bool RequiresReplace = false;
  diag::Diagnostics Diagnostics{};
};

class Modifier {
 public:
  virtual ~Modifier() = default;
  [[nodiscard]] virtual std::string Description() const = 0;
  virtual void PlanModify(const Context& ctx, const Request& req, Response& resp) const = 0;
};

using PlanModifier = std::shared_ptr<const Modifier>;

// Plans the prior state's value while the planned value is unknown (and the
// configuration does not make it unknown).
PlanModifier UseStateForUnknown();
// On update, a planned value that differs from the prior state's value
// (sets compared without order) needs a new object.
PlanModifier RequiresReplace();
// On update, a planned value that differs from a prior state's value that is
// not null needs a new object: a value that the server did not show (a
// secret, a setting it does not echo, an import) is adopted in place, and so
// is one that means the same by the attribute's semantic equality. A planned
// value that is unknown needs one when its configuration is unknown, not
// when the configuration leaves it to the provider.
PlanModifier RequiresReplaceIfPriorKnown();

}  // namespace platform::framework::planmodifier
