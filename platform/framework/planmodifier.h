// Plan modifiers: they adjust one attribute's planned value, or mark that a
// change of it needs a new object.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/privatestate.h"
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
  // The object's private data as the prior state holds it.
  privatestate::ProviderData Private{};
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
// On update, a planned value that differs from the prior state's value needs
// a new object. Sets compare without order, and values that mean the same by
// the attribute's semantic equality do not differ.
PlanModifier RequiresReplace();

// Whether a change of the attribute's value needs a new object.
using ReplaceCondition = std::function<bool(const Request&)>;
// As RequiresReplace, for the changes that `condition` picks; `description`
// says which.
PlanModifier RequiresReplaceIf(ReplaceCondition condition, std::string description);

}  // namespace platform::framework::planmodifier
