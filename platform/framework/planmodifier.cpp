/*
 * Holds three modifiers without state of their own, handed out as shared pointers to const
 * objects. Each leaves the response as it found it when the whole State or Plan is null, so none
 * of them acts on a create or a destroy.
 */
#include "platform/framework/planmodifier.h"

namespace platform::framework::planmodifier {

namespace {

class UseState : public Modifier {
 public:
  [[nodiscard]] std::string Description() const override {
    return "Once set, the value of this attribute in state will not change.";
  }
  void PlanModify(const Context&, const Request& req, Response& resp) const override {
    if (req.State.IsNull() || req.Plan.IsNull()) return;
    // Three things must hold before the prior value is copied: there is one to keep, the plan has
    // not settled on a value, and the configuration is not itself waiting for one.
    if (req.StateValue.IsNull() || !req.PlanValue.IsUnknown() || req.ConfigValue.IsUnknown()) return;
    resp.PlanValue = req.StateValue;
  }
};

class Replace : public Modifier {
 public:
  [[nodiscard]] std::string Description() const override {
    return "If the value of this attribute changes, Terraform will destroy and recreate the resource.";
  }
  void PlanModify(const Context&, const Request& req, Response& resp) const override {
    if (req.State.IsNull() || req.Plan.IsNull()) return;
    // Plain equality, so an unknown planned value counts as a change from a known prior one.
    if (req.PlanValue == req.StateValue) return;
    resp.RequiresReplace = true;
  }
};

class ReplaceIfPriorKnown : public Modifier {
 public:
  [[nodiscard]] std::string Description() const override {
    return "If the value of this attribute changes from one that the prior state holds, Terraform will destroy and "
           "recreate the resource; a value that the prior state lacks is adopted in place.";
  }
  void PlanModify(const Context&, const Request& req, Response& resp) const override {
    if (req.State.IsNull() || req.Plan.IsNull() || req.StateValue.IsNull()) return;
    // An unknown has no value to compare, so this case is settled from the configuration before
    // the comparison below.
    if (req.PlanValue.IsUnknown()) {
      resp.RequiresReplace = req.ConfigValue.IsUnknown();
      return;
    }
    resp.RequiresReplace = !semantic::Equal(req.SemanticEquality, req.PlanValue, req.StateValue);
  }
};

}  // namespace

PlanModifier UseStateForUnknown() { return std::make_shared<const UseState>(); }
PlanModifier RequiresReplace() { return std::make_shared<const Replace>(); }
PlanModifier RequiresReplaceIfPriorKnown() { return std::make_shared<const ReplaceIfPriorKnown>(); }

}  // namespace platform::framework::planmodifier
