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
    if (req.PlanValue == req.StateValue) return;
    resp.RequiresReplace = true;
  }
};

}  // namespace

PlanModifier UseStateForUnknown() { return std::make_shared<const UseState>(); }
PlanModifier RequiresReplace() { return std::make_shared<const Replace>(); }

}  // namespace platform::framework::planmodifier
