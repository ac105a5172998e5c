/*
 * Builds the modifiers that carry a prior value into the plan or ask for a new object. The
 * factories at the end hand out shared const objects, so whatever varies per call comes in through
 * the request and results go only into the response. Both replacement modifiers decide through
 * Changes and only ever raise RequiresReplace, so a mark already set there stays.
 */
#include "platform/framework/planmodifier.h"

#include <utility>

namespace platform::framework::planmodifier {

namespace {

class UseState : public Modifier {
 public:
  [[nodiscard]] std::string Description() const override {
    return "Once set, the value of this attribute in state will not change.";
  }
  void PlanModify(const Context&, const Request& req, Response& resp) const override {
    if (req.State.IsNull() || req.Plan.IsNull()) return;
    // A known planned value stays: with "a" in state and "b" planned, "b" is kept. A null prior
    // value is not copied, so the attribute remains unknown in the plan.
    if (req.StateValue.IsNull() || !req.PlanValue.IsUnknown() || req.ConfigValue.IsUnknown()) return;
    resp.PlanValue = req.StateValue;
  }
};

// Whether the request is an update whose planned value differs from the
// prior one.
bool Changes(const Request& req) {
  if (req.State.IsNull() || req.Plan.IsNull()) return false;
  return !semantic::Equal(req.SemanticEquality, req.PlanValue, req.StateValue);
}

class Replace : public Modifier {
 public:
  [[nodiscard]] std::string Description() const override {
    return "If the value of this attribute changes, Terraform will destroy and recreate the resource.";
  }
  void PlanModify(const Context&, const Request& req, Response& resp) const override {
    if (Changes(req)) resp.RequiresReplace = true;
  }
};

class ReplaceIf : public Modifier {
 public:
  ReplaceIf(ReplaceCondition condition, std::string description)
      : condition_(std::move(condition)), description_(std::move(description)) {}
  [[nodiscard]] std::string Description() const override { return description_; }
  void PlanModify(const Context&, const Request& req, Response& resp) const override {
    // Changes is tested first, so the condition runs only on updates and can rely on both whole
    // objects being non-null.
    if (Changes(req) && condition_(req)) resp.RequiresReplace = true;
  }

 private:
  ReplaceCondition condition_;
  std::string description_;
};

}  // namespace

PlanModifier UseStateForUnknown() { return std::make_shared<const UseState>(); }
PlanModifier RequiresReplace() { return std::make_shared<const Replace>(); }
PlanModifier RequiresReplaceIf(ReplaceCondition condition, std::string description) {
  return std::make_shared<const ReplaceIf>(std::move(condition), std::move(description));
}

}  // namespace platform::framework::planmodifier
