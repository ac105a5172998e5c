// The plan engine on the cases that break engines: nested defaults, unknown
// configuration from other resources, set elements that change order, null
// versus empty sets, and the modifiers.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/framework/internal/engine.h"
#include "tests/values/value_printer.h"

namespace platform::framework {
namespace {

namespace engine = internal::engine;
using values::Value;

Value S(const char* s) { return Value::String(s); }
Value I(std::int64_t i) { return Value::Int(i); }

// One schema shared by the plan tests, with helpers that build configurations, prior states and
// Terraform's proposed state in the form the engine expects. A test normally describes a
// configuration with Obj, derives a prior state from it with Created, and runs both through Plan.
class PlanEngine : public ::testing::Test {
 protected:
  // The attributes cover distinct planning rules. `id` keeps its prior value, `revision` is
  // computed with nothing to hold it, `port` has a default, `note` is purely configured and
  // `zones` forces a replacement. `rules` has a default for the whole set and another inside its
  // elements, and `settings` keeps its prior value as a whole object.
  schema::Schema schema{
      .Attributes = {
          schema::StringAttribute{
              .Name = "id", .Computed = true, .PlanModifiers = {planmodifier::UseStateForUnknown()}},
          schema::StringAttribute{.Name = "name", .Required = true, .PlanModifiers = {planmodifier::RequiresReplace()}},
          schema::Int64Attribute{.Name = "revision", .Computed = true},
          schema::Int64Attribute{.Name = "port", .Optional = true, .Computed = true, .Default = 8080},
          schema::StringAttribute{.Name = "note", .Optional = true},
          schema::SetAttribute{.Name = "zones",
                               .ElementType = types::StringType(),
                               .Optional = true,
                               .PlanModifiers = {planmodifier::RequiresReplace()}},
          schema::SetNestedAttribute{
              .Name = "rules",
              .NestedObject = {.Attributes = {schema::StringAttribute{.Name = "path", .Required = true},
                                              schema::Int64Attribute{
                                                  .Name = "weight", .Optional = true, .Computed = true, .Default = 1},
                                              schema::StringAttribute{.Name = "uid", .Computed = true}}},
              .Optional = true,
              .Computed = true,
              .Default = types::Set::Empty(RuleType())},
          schema::SingleNestedAttribute{
              .Name = "settings",
              .Attributes = {schema::StringAttribute{.Name = "color", .Required = true},
                             schema::StringAttribute{.Name = "shade", .Optional = true, .Computed = true}},
              .Optional = true,
              .Computed = true,
              .PlanModifiers = {planmodifier::UseStateForUnknown()}},
      }};
  // Must stay below `schema`: members are initialized in declaration order, and this one is
  // derived from it.
  const values::Type type = schema.ObjectType();

  // Static because the schema's initializer calls it for the default of `rules`, before `type`
  // exists. It has to list the same attributes as the nested schema, since a default of another
  // element type is refused by the schema check.
  static values::Type RuleType() {
    return types::ObjectType({{"path", types::StringType()},
                              {"weight", types::Int64Type()},
                              {"uid", types::StringType()}});
  }
  static values::Type SettingsType() {
    return types::ObjectType({{"color", types::StringType()}, {"shade", types::StringType()}});
  }
  // Attributes left out of the list become nulls of their types, which is how the tests express
  // "not configured".
  Value Obj(values::NamedValues attrs) const { return Value::Object(type, std::move(attrs)); }
  // An empty `weight` or a null `uid` gives a typed null, as in a configuration that leaves the
  // attribute out. An unknown `uid` cannot be passed here, so tests put it in with WithAttribute.
  static Value Rule(const char* path, std::optional<std::int64_t> weight, const char* uid = nullptr) {
    return Value::Object(RuleType(), {{"path", S(path)},
                                      {"weight", weight ? I(*weight) : Value::Null(types::Int64Type())},
                                      {"uid", uid ? S(uid) : Value::Null(types::StringType())}});
  }
  static Value Rules(std::vector<Value> elements) { return Value::Set(RuleType(), std::move(elements)); }
  static Value Zones(std::vector<Value> elements) { return Value::Set(types::StringType(), std::move(elements)); }

  // Terraform's proposed new state: the configuration, with computed
  // attributes the configuration leaves null taken from the prior state,
  // also inside configured rules whose path matches a prior rule.
  Value Proposed(const Value& prior, const Value& config) const {
    auto members = config.Members();
    for (const auto& a : schema.Attributes) {
      // Only a null is filled, so a configured or unknown value wins over the prior one. On a
      // create the prior is null and has no attributes to read, which the last condition guards
      // against.
      if (a.IsComputed() && config.Attribute(a.Name())->IsNull() && prior.IsKnown()) {
        members[a.Name()] = *prior.Attribute(a.Name());
      }
    }
    // This refers into `members`, so the new elements are collected in a vector of their own, and
    // the slot is overwritten only after the loop has finished reading it.
    const Value& rules = members["rules"];
    if (rules.IsKnown() && prior.IsKnown()) {
      std::vector<Value> elements;
      for (const auto& e : rules.Elements()) {
        Value filled = e;
        for (const auto& pe : prior.Attribute("rules")->Elements()) {
          if (*pe.Attribute("path") != *e.Attribute("path")) continue;
          for (const char* computed : {"weight", "uid"}) {
            // The null test looks at `e`, not at `filled`, so if several prior rules share the
            // path, the last one supplies the values. For a rule configured as "/a" without a
            // weight, a prior "/a" with 1 and "u1" fills both in.
            if (e.Attribute(computed)->IsNull()) filled = filled.WithAttribute(computed, *pe.Attribute(computed));
          }
        }
        elements.push_back(filled);
      }
      members["rules"] = Rules(std::move(elements));
    }
    return Value::Object(type, members);
  }

  // The engine gets the proposed state and the configuration separately, as the proposed state
  // alone does not show whether a value was configured or carried over.
  engine::PlanResult Plan(const Value& prior, const Value& config) const {
    return engine::PlanResourceChange({}, schema, prior, Proposed(prior, config), config);
  }

  // The state a create of `config` leads to.
  Value Created(const Value& config) const {
    return Obj({{"id", S("x1")},
                {"name", *config.Attribute("name")},
                {"revision", I(1)},
                {"port", I(8080)},
                {"zones", *config.Attribute("zones")},
                {"rules", Rules({Rule("/a", 1, "u1")})},
                {"settings", Value::Object(SettingsType(), {{"color", S("red")}, {"shade", S("dark")}})}});
  }
};

TEST_F(PlanEngine, CreatePlansDefaultsAlsoInsideSetElementsAndUnknownForTheRestComputed) {
  // The rule "/a" leaves its weight out and gets the default 1, while "/b" keeps its 5. Both paths
  // through the nested default are thus covered in one set.
  const Value config = Obj({{"name", S("a")}, {"rules", Rules({Rule("/a", std::nullopt), Rule("/b", 5)})}});
  const auto plan = Plan(Value::Null(type), config);
  ASSERT_FALSE(plan.diagnostics.HasError());
  const Value& p = plan.planned;
  EXPECT_EQ(*p.Attribute("port"), I(8080));
  EXPECT_TRUE(p.Attribute("id")->IsUnknown());
  EXPECT_TRUE(p.Attribute("revision")->IsUnknown());
  EXPECT_TRUE(p.Attribute("settings")->IsUnknown());
  EXPECT_TRUE(p.Attribute("note")->IsNull());   // optional, not computed: as configured
  EXPECT_TRUE(p.Attribute("zones")->IsNull());  // a null set stays null
  const Value unknown_uid = Value::Unknown(types::StringType());
  EXPECT_EQ(*p.Attribute("rules"),
            Rules({Rule("/a", 1).WithAttribute("uid", unknown_uid), Rule("/b", 5).WithAttribute("uid", unknown_uid)}));
  // `name` and `zones` both carry RequiresReplace, but a create has nothing to replace.
  EXPECT_TRUE(plan.requires_replace.empty());
}

TEST_F(PlanEngine, NullSetTakesTheDefaultButAConfiguredEmptySetStaysEmpty) {
  const auto left_out = Plan(Value::Null(type), Obj({{"name", S("a")}}));
  EXPECT_EQ(*left_out.planned.Attribute("rules"), Rules({}));
  // `zones` is what shows the difference: left out it is planned null, as in the create test, and
  // configured empty it stays an empty set. For `rules` the default is itself the empty set, so
  // both routes end alike.
  const auto empty = Plan(Value::Null(type), Obj({{"name", S("a")}, {"zones", Zones({})}, {"rules", Rules({})}}));
  EXPECT_EQ(*empty.planned.Attribute("zones"), Zones({}));
  EXPECT_EQ(*empty.planned.Attribute("rules"), Rules({}));
}

TEST_F(PlanEngine, UnchangedConfigurationPlansThePriorStateExactly) {
  const Value config = Obj({{"name", S("a")},
                            {"zones", Zones({S("z1"), S("z2")})},
                            {"rules", Rules({Rule("/a", std::nullopt)})}});
  const Value prior = Created(config);
  const auto plan = Plan(prior, config);
  ASSERT_FALSE(plan.diagnostics.HasError());
  // `revision` has no plan modifier, yet it must stay 1. Computed values may become unknown only
  // once something else in the resource differs, and the rule's missing weight, filled with the
  // default 1, is no difference from the prior state.
  EXPECT_EQ(plan.planned, prior);
  EXPECT_TRUE(plan.requires_replace.empty());
}

TEST_F(PlanEngine, AWhollyUnknownSetElementStaysUnknown) {
  // An unknown element has no attributes in which to place a default or an unknown `uid`, so it
  // has to pass through whole. The known rule beside it is still planned in the normal way.
  const Value rules = Rules({Value::Unknown(RuleType()), Rule("/b", 5)});
  const auto plan = Plan(Value::Null(type), Obj({{"name", S("a")}, {"rules", rules}}));
  ASSERT_FALSE(plan.diagnostics.HasError());
  EXPECT_EQ(*plan.planned.Attribute("rules"),
            Rules({Value::Unknown(RuleType()),
                   Rule("/b", 5).WithAttribute("uid", Value::Unknown(types::StringType()))}));
}

TEST_F(PlanEngine, ElementsThatDefaultsMakeIdenticalAreAnErrorOnTheSet) {
  // The two rules differ as configured, one without a weight and one with 1. The default turns the
  // first into the second, and a set cannot hold both.
  const auto plan = Plan(Value::Null(type),
                         Obj({{"name", S("a")}, {"rules", Rules({Rule("/a", std::nullopt), Rule("/a", 1)})}}));
  ASSERT_EQ(plan.diagnostics.ErrorsCount(), 1U);
  const auto& d = *plan.diagnostics.begin();
  EXPECT_EQ(d.summary, "Duplicate Set Element");
  EXPECT_NE(d.detail.find("identical once defaults are applied"), std::string::npos) << d.detail;
  // Set elements have no index or key to point at, so the error is placed on the set.
  EXPECT_EQ(d.path, path::Root("rules"));
}

TEST_F(PlanEngine, SetElementsInAnotherOrderAreNoChange) {
  const Value config = Obj({{"name", S("a")}, {"zones", Zones({S("z1"), S("z2")})}});
  // Created supplies only the rule "/a", so the prior state is given two rules here, which leaves
  // an order to change.
  Value prior = Created(config).WithAttribute("rules", Rules({Rule("/a", 1, "u1"), Rule("/b", 2, "u2")}));
  const Value reordered = Obj({{"name", S("a")},
                               {"zones", Zones({S("z2"), S("z1")})},
                               {"rules", Rules({Rule("/b", 2), Rule("/a", std::nullopt)})}});
  // Terraform cannot carry computed values into set elements it cannot
  // match; the plan still equals the prior state once the defaults are in.
  const Value proposed = Proposed(prior, reordered)
                             .WithAttribute("rules", Rules({Rule("/b", 2, "u2"), Rule("/a", std::nullopt, "u1")}));
  // Calls the engine directly because Plan would build its own proposed state. The one passed here
  // has the computed `uid` values but no weight for "/a", so equality with the prior state holds
  // only if the engine fills in the default 1 before it looks for changes.
  const auto plan = engine::PlanResourceChange({}, schema, prior, proposed, reordered);
  EXPECT_EQ(plan.planned, prior);
  EXPECT_TRUE(plan.requires_replace.empty());
}

TEST_F(PlanEngine, UpdateKeepsPriorStateWhereAskedAndLeavesTheOtherComputedUnknown) {
  const Value config = Obj({{"name", S("a")}});
  const Value prior = Created(config);
  // The change to `note` is what makes this an update. With it, computed values that nothing holds
  // in place turn unknown, in contrast to the test with an unchanged configuration.
  const auto plan = Plan(prior, config.WithAttribute("note", S("changed")));
  ASSERT_FALSE(plan.diagnostics.HasError());
  EXPECT_EQ(*plan.planned.Attribute("id"), S("x1"));
  // The modifier sits on the whole nested attribute, so the prior object returns complete,
  // including the computed `shade`.
  EXPECT_EQ(*plan.planned.Attribute("settings"), *prior.Attribute("settings"));
  EXPECT_TRUE(plan.planned.Attribute("revision")->IsUnknown());
  EXPECT_EQ(*plan.planned.Attribute("port"), I(8080));  // defaults are no unknowns
  EXPECT_EQ(*plan.planned.Attribute("note"), S("changed"));
  EXPECT_TRUE(plan.requires_replace.empty());
}

TEST_F(PlanEngine, RequiresReplaceOnAChangeOnlyOnUpdate) {
  const Value config = Obj({{"name", S("a")}, {"zones", Zones({S("z1")})}});
  const Value prior = Created(config);
  const auto renamed = Plan(prior, config.WithAttribute("name", S("b")));
  ASSERT_EQ(renamed.requires_replace.size(), 1U);
  EXPECT_EQ(renamed.requires_replace[0], path::Root("name"));
  // Adding "z2" to the set counts as a change of the whole attribute, and the path reported is
  // that of the set, not of an element.
  const auto rezoned = Plan(prior, config.WithAttribute("zones", Zones({S("z1"), S("z2")})));
  ASSERT_EQ(rezoned.requires_replace.size(), 1U);
  EXPECT_EQ(rezoned.requires_replace[0], path::Root("zones"));
  // The same configuration planned as a create: the modifiers must stay silent without a prior
  // state.
  EXPECT_TRUE(Plan(Value::Null(type), config).requires_replace.empty());
}

TEST_F(PlanEngine, UnknownConfigurationFromAnotherResourceStaysUnknown) {
  const Value config = Obj({{"name", S("a")}});
  const Value prior = Created(config);
  const Value unknown_port = Value::Unknown(types::Int64Type());
  const Value unknown_settings = Value::Unknown(SettingsType());
  // Both unknowns come from the configuration and stand for values that another resource has yet
  // to supply. A default for `port` or the prior `settings` in their place could contradict the
  // value that arrives later.
  const Value changed = config.WithAttribute("port", unknown_port).WithAttribute("settings", unknown_settings);
  const auto plan = Plan(prior, changed);
  ASSERT_FALSE(plan.diagnostics.HasError());
  EXPECT_EQ(*plan.planned.Attribute("port"), unknown_port);          // no default over an unknown
  EXPECT_EQ(*plan.planned.Attribute("settings"), unknown_settings);  // no prior state over it either
  EXPECT_EQ(*plan.planned.Attribute("id"), S("x1"));
  // An unknown name may turn out different from the prior "a", so it counts as a change and the
  // replacement is planned ahead.
  const auto unknown_name = Plan(prior, config.WithAttribute("name", Value::Unknown(types::StringType())));
  EXPECT_EQ(unknown_name.requires_replace, std::vector<path::Path>{path::Root("name")});
}

TEST_F(PlanEngine, DestroyAnswersTheProposedNull) {
  const Value prior = Created(Obj({{"name", S("a")}}));
  // A destroy has a null proposed state and a null configuration. The prior state must not flow
  // back in through UseStateForUnknown, and the vanished `name` and `zones` must not ask for a
  // replacement.
  const auto plan = engine::PlanResourceChange({}, schema, prior, Value::Null(type), Value::Null(type));
  EXPECT_TRUE(plan.planned.IsNull());
  EXPECT_TRUE(plan.requires_replace.empty());
}

TEST(PlanEngineNested, DefaultsStayOutOfNestedValuesThatAreNotConfigured) {
  const schema::Schema s{
      .Attributes = {
          schema::SingleNestedAttribute{.Name = "block",
                                        .Attributes = {schema::StringAttribute{
                                            .Name = "mode", .Optional = true, .Computed = true, .Default = "x"}},
                                        .Optional = true},
          schema::SetNestedAttribute{
              .Name = "items",
              .NestedObject = {.Attributes = {schema::Int64Attribute{
                                                  .Name = "w", .Optional = true, .Computed = true, .Default = 1},
                                              schema::StringAttribute{.Name = "k", .Optional = true}}},
              .Optional = true},
      }};
  const auto t = s.ObjectType();
  // The nested types are read from the schema's own type, so they cannot disagree with it.
  const auto block_type = *t.AttributeType("block");
  const auto item_type = t.AttributeType("items")->ElementType();
  const Value none = Value::Object(t, {});
  // `block` is null although `mode` has a default. Creating the object just to hold that default
  // would plan a block that the configuration left out.
  EXPECT_EQ(engine::PlanResourceChange({}, s, Value::Null(t), none, none).planned, none);

  // An empty but present `block` is configured, so its `mode` does take the default "x". Of the
  // two items, the first gets `w` = 1 and the second keeps its 3.
  const Value config = Value::Object(
      t, {{"block", Value::Object(block_type, {})},
          {"items", Value::Set(item_type, {Value::Object(item_type, {{"k", S("a")}}),
                                           Value::Object(item_type, {{"k", S("b")}, {"w", I(3)}})})}});
  // With a null prior there are no computed values to carry over, so the configuration also serves
  // as the proposed state.
  const auto plan = engine::PlanResourceChange({}, s, Value::Null(t), config, config);
  EXPECT_EQ(*plan.planned.Attribute("block"), Value::Object(block_type, {{"mode", S("x")}}));
  EXPECT_EQ(*plan.planned.Attribute("items"),
            Value::Set(item_type, {Value::Object(item_type, {{"k", S("a")}, {"w", I(1)}}),
                                   Value::Object(item_type, {{"k", S("b")}, {"w", I(3)}})}));
}

// Set elements that differ only where one configuration leaves a value out:
// each planned element must be paired with the configuration and prior
// element it came from, whatever the order of the set.
class SetPairing : public ::testing::Test {
 protected:
  // The item attributes differ in where a planned value may come from: `c` is computed anew, `k`
  // and `m` are configured, `o` is configured or computed, `u` is held from the prior element and
  // `w` has a default. A wrong pairing therefore shows up as a wrong value in one of them.
  schema::Schema s{
      .Attributes = {
          schema::StringAttribute{.Name = "note", .Optional = true},
          schema::SetNestedAttribute{
              .Name = "items",
              .NestedObject = {.Attributes = {schema::StringAttribute{.Name = "c", .Computed = true},
                                              schema::StringAttribute{.Name = "k", .Required = true},
                                              schema::StringAttribute{.Name = "m", .Optional = true},
                                              schema::StringAttribute{.Name = "o", .Optional = true, .Computed = true},
                                              schema::StringAttribute{
                                                  .Name = "u",
                                                  .Computed = true,
                                                  .PlanModifiers = {planmodifier::UseStateForUnknown()}},
                                              schema::StringAttribute{
                                                  .Name = "w", .Optional = true, .Computed = true, .Default = "d"}}},
              .Optional = true},
      }};
  // Declaration order matters: this comes from `s`, and `item` below comes from this.
  const values::Type t = s.ObjectType();
  const values::Type item = t.AttributeType("items")->ElementType();
  const Value unknown = Value::Unknown(types::StringType());

  // An element from "name=value" pairs; "?" stands for unknown.
  Value Item(std::initializer_list<std::pair<const char*, const char*>> attrs) const {
    values::NamedValues members;
    // The text is wrapped in a string_view because comparing two char pointers with == would
    // compare addresses. Attributes that are not listed remain null.
    for (const auto& [name, v] : attrs) members.emplace(name, std::string_view(v) == "?" ? unknown : S(v));
    return Value::Object(item, std::move(members));
  }
  // The tests give the prior state the note "1" and the new configuration "2". This makes the plan
  // an update even where the items do not change, so their computed values have to be worked out
  // again.
  Value Root(const char* note, std::vector<Value> items) const {
    return Value::Object(t, {{"note", S(note)}, {"items", Value::Set(item, std::move(items))}});
  }
  Value PlannedItems(const Value& prior, const Value& proposed, const Value& config) const {
    const auto plan = engine::PlanResourceChange({}, s, prior, proposed, config);
    // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_FALSE(plan.diagnostics.HasError());
    return *plan.planned.Attribute("items");
  }
  Value Items(std::vector<Value> elements) const { return Value::Set(item, std::move(elements)); }
};

TEST_F(SetPairing, ANullOptionalValueIsNoWildcard) {
  // Taking the element without `m` for the one with it would leave the
  // other's stale computed values in the plan.
  const Value prior = Root("1", {Item({{"c", "c9"}, {"k", "a"}, {"w", "d"}}),
                                 Item({{"c", "c1"}, {"k", "a"}, {"m", "z"}, {"w", "d"}})});
  const Value config = Root("2", {Item({{"k", "a"}}), Item({{"k", "a"}, {"m", "z"}})});
  const Value proposed = Root("2", {Item({{"c", "c9"}, {"k", "a"}, {"w", "d"}}),
                                    Item({{"c", "c1"}, {"k", "a"}, {"m", "z"}, {"w", "d"}})});
  // Neither "c9" nor "c1" may survive, since `c` has no modifier that keeps it. The prior elements
  // have no `u` either, so UseStateForUnknown finds nothing to keep and `u` is planned unknown
  // like `c` and `o`.
  EXPECT_EQ(PlannedItems(prior, proposed, config),
            Items({Item({{"c", "?"}, {"k", "a"}, {"o", "?"}, {"u", "?"}, {"w", "d"}}),
                   Item({{"c", "?"}, {"k", "a"}, {"m", "z"}, {"o", "?"}, {"u", "?"}, {"w", "d"}})}));
}

TEST_F(SetPairing, EveryElementFindsItsConfigurationWhereFirstFitWouldNot) {
  // The element configured with w = "x" also fits the configuration that
  // leaves `w` out; pairing it there would plan the default over "x".
  const Value prior = Root("1",
                           {Item({{"c", "c9"}, {"k", "a"}, {"w", "d"}}), Item({{"c", "c1"}, {"k", "a"}, {"w", "x"}})});
  // The proposed element with `w` = "d" fits only the configuration without `w`, while the one
  // with "x" fits both. If "x" takes the first, "d" is left with a configuration that contradicts
  // it, so the pairing has to be solved for the set as a whole.
  const Value config = Root("2", {Item({{"k", "a"}}), Item({{"k", "a"}, {"w", "x"}})});
  const Value proposed = prior.WithAttribute("note", S("2"));
  EXPECT_EQ(PlannedItems(prior, proposed, config),
            Items({Item({{"c", "?"}, {"k", "a"}, {"o", "?"}, {"u", "?"}, {"w", "d"}}),
                   Item({{"c", "?"}, {"k", "a"}, {"o", "?"}, {"u", "?"}, {"w", "x"}})}));
}

TEST_F(SetPairing, PriorElementsThatAgreeOnChosenValuesArePreferred) {
  // Both prior elements have the same configured values; only `o` tells
  // which one each planned element continues, and so whose `u` it keeps.
  const Value prior = Root("1", {Item({{"c", "c1"}, {"k", "a"}, {"o", "y"}, {"u", "u1"}, {"w", "d"}}),
                                 Item({{"c", "c2"}, {"k", "a"}, {"o", "x"}, {"u", "u2"}, {"w", "d"}})});
  // The configured values come in the opposite order to the prior elements, so pairing by position
  // would swap `u`.
  const Value config = Root("2", {Item({{"k", "a"}, {"o", "x"}}), Item({{"k", "a"}, {"o", "y"}})});
  const Value proposed = prior.WithAttribute("note", S("2"));
  // The element with `o` = "x" continues the prior one that held "u2", and "y" the one that held
  // "u1". `c` becomes unknown in both because of the changed note.
  EXPECT_EQ(PlannedItems(prior, proposed, config),
            Items({Item({{"c", "?"}, {"k", "a"}, {"o", "x"}, {"u", "u2"}, {"w", "d"}}),
                   Item({{"c", "?"}, {"k", "a"}, {"o", "y"}, {"u", "u1"}, {"w", "d"}})}));
}

TEST(Validation, ValidatorsSkipNullAndUnknownAndReportOnTheAttributePath) {
  const schema::Schema s{
      .Attributes = {
          schema::StringAttribute{
              .Name = "scheme", .Optional = true, .Validators = {stringvalidator::OneOf("http", "https")}},
          schema::Int64Attribute{.Name = "port", .Optional = true, .Validators = {int64validator::Between(1, 65535)}},
          schema::Int64Attribute{.Name = "level", .Optional = true, .Validators = {int64validator::OneOf({1, 2, 3})}},
          schema::BoolAttribute{.Name = "agree", .Optional = true, .Validators = {boolvalidator::Equals(true)}},
          schema::SetNestedAttribute{.Name = "rules",
                                     .NestedObject = {.Attributes = {schema::StringAttribute{
                                                          .Name = "scheme",
                                                          .Required = true,
                                                          .Validators = {stringvalidator::OneOf("http", "https")}}}},
                                     .Optional = true},
          schema::SingleNestedAttribute{
              .Name = "extra",
              .Attributes = {schema::Int64Attribute{
                  .Name = "port", .Optional = true, .Validators = {int64validator::Between(1, 10)}}},
              .Optional = true},
      }};
  const auto t = s.ObjectType();
  const auto rule_type = t.AttributeType("rules")->ElementType();
  const auto extra_type = *t.AttributeType("extra");

  // Sits on the edges of the ranges, 65535 for the top-level port and 1 for the nested one, so
  // both bounds are shown to be inclusive.
  const Value good = Value::Object(t, {{"scheme", S("https")},
                                       {"port", I(65535)},
                                       {"level", I(3)},
                                       {"agree", Value::Bool(true)},
                                       {"extra", Value::Object(extra_type, {{"port", I(1)}})}});
  EXPECT_TRUE(engine::ValidateConfig({}, s, good).empty());
  const Value unknowns = Value::Object(t, {{"scheme", Value::Unknown(types::StringType())},
                                           {"port", Value::Unknown(types::Int64Type())},
                                           {"rules", Value::Unknown(t.AttributeType("rules")->ElementType())}});
  // With every attribute null there is nothing to validate. This schema has no required attribute
  // at the top level, and the required `scheme` inside `rules` is not asked for when there are no
  // rules.
  EXPECT_TRUE(engine::ValidateConfig({}, s, Value::Object(t, {})).empty());
  EXPECT_TRUE(engine::ValidateConfig({}, s, unknowns.WithAttribute("rules", Value::Unknown(*t.AttributeType("rules"))))
                  .empty());

  // Breaks one rule in each attribute. "HTTP" shows that the comparison is case-sensitive, 0 lies
  // just below the range, and 2.5 lies between 1 and 10 but is no integer, so it must be refused
  // before the range is considered.
  const Value bad = Value::Object(t,
                                  {{"scheme", S("HTTP")},
                                   {"port", I(0)},
                                   {"level", I(4)},
                                   {"agree", Value::Bool(false)},
                                   {"rules", Value::Set(rule_type, {Value::Object(rule_type, {{"scheme", S("ftp")}})})},
                                   {"extra",
                                    Value::Object(extra_type, {{"port", Value::Num(*values::Number::Parse("2.5"))}})}});
  const auto d = engine::ValidateConfig({}, s, bad);
  std::vector<std::string> paths;
  for (const auto& item : d) {
    EXPECT_EQ(item.severity, diag::Severity::Error);
    paths.push_back(item.path->String());
  }
  // The findings come in schema order, and the checks by index below depend on that. A set element
  // has no index or key, so its place in the path is written as [...].
  EXPECT_EQ(paths, (std::vector<std::string>{"scheme", "port", "level", "agree", "rules[...].scheme", "extra.port"}));
  EXPECT_NE(d[4].detail.find("Attribute rules[...].scheme value must be one of"), std::string::npos) << d[4].detail;
  EXPECT_NE(d[0].detail.find("\"HTTP\""), std::string::npos);
  EXPECT_NE(d[1].detail.find("between 1 and 65535"), std::string::npos);
  EXPECT_NE(d[5].detail.find("must be a 64-bit integer, got: 2.5"), std::string::npos);
}

TEST(Validation, ReadOnlyAttributesMustStayUnsetAndRequiredOnesSetAtEveryLevel) {
  // Read-only here means computed and not optional: `id`, `uid`, `shade`, `status` and `phase`.
  // `port` is computed too but also optional, so a configuration may set it.
  const schema::Schema s{
      .Attributes = {
          schema::StringAttribute{.Name = "id", .Computed = true},
          schema::StringAttribute{.Name = "name", .Required = true},
          schema::Int64Attribute{.Name = "port", .Optional = true, .Computed = true, .Default = 80},
          schema::SetNestedAttribute{
              .Name = "rules",
              .NestedObject = {.Attributes = {schema::StringAttribute{.Name = "path", .Required = true},
                                              schema::StringAttribute{.Name = "uid", .Computed = true}}},
              .Optional = true},
          schema::SingleNestedAttribute{.Name = "settings",
                                        .Attributes = {schema::StringAttribute{.Name = "color", .Required = true},
                                                       schema::StringAttribute{.Name = "shade", .Computed = true}},
                                        .Optional = true},
          schema::SingleNestedAttribute{.Name = "status",
                                        .Attributes = {schema::StringAttribute{.Name = "phase", .Computed = true}},
                                        .Computed = true},
      }};
  const auto t = s.ObjectType();
  const auto rule_type = t.AttributeType("rules")->ElementType();
  const auto settings_type = *t.AttributeType("settings");
  const Value unknown = Value::Unknown(types::StringType());
  const auto rules = [&](std::vector<Value> elements) { return Value::Set(rule_type, std::move(elements)); };
  const auto rule = [&](values::NamedValues attrs) { return Value::Object(rule_type, std::move(attrs)); };
  // The smallest valid configuration. Cases built on it report only the faults they add
  // themselves.
  const Value named = Value::Object(t, {{"name", S("n")}});
  constexpr const char* kReadOnly = "Invalid Configuration for Read-Only Attribute";
  constexpr const char* kMissing = "Missing Configuration for Required Attribute";

  struct Case {
    const char* what;
    Value config;
    // Has to be listed in sorted order, by path and then summary, since the findings are sorted
    // before they are compared. Repeated findings are listed as often as they occur.
    std::vector<std::pair<std::string, std::string>> want;  // path, summary
  };
  // An unknown value counts as configured: it satisfies the required `color` but is refused for
  // the read-only `id`. For `status` the outer object alone is reported, not `phase` inside it.
  // The two rules give three findings: the first sets `uid`, while the second sets it and also
  // lacks `path`. A null configuration gives none, not even for the missing `name`.
  const Case cases[] = {
      {"settable values only",
       named.WithAttribute("port", I(1))
           .WithAttribute("rules", rules({rule({{"path", S("/a")}})}))
           .WithAttribute("settings", Value::Object(settings_type, {{"color", unknown}})),
       {}},
      {"a read-only value", named.WithAttribute("id", S("5")), {{"id", kReadOnly}}},
      {"an unknown read-only value", named.WithAttribute("id", unknown), {{"id", kReadOnly}}},
      {"a read-only nested object, not entered",
       named.WithAttribute("status", Value::Object(*t.AttributeType("status"), {{"phase", S("x")}})),
       {{"status", kReadOnly}}},
      {"inside set elements",
       named.WithAttribute("rules", rules({rule({{"path", S("/a")}, {"uid", S("u")}}), rule({{"uid", unknown}})})),
       {{"rules[...].path", kMissing}, {"rules[...].uid", kReadOnly}, {"rules[...].uid", kReadOnly}}},
      {"inside a single object",
       named.WithAttribute("settings", Value::Object(settings_type, {{"shade", S("s")}})),
       {{"settings.color", kMissing}, {"settings.shade", kReadOnly}}},
      {"a missing top-level value", Value::Object(t, {}), {{"name", kMissing}}},
      {"objects that are null or unknown are not entered",
       named.WithAttribute("rules", rules({Value::Unknown(rule_type)}))
           .WithAttribute("settings", Value::Unknown(settings_type)),
       {}},
      {"no configuration at all", Value::Null(t), {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& item : engine::ValidateConfig({}, s, c.config)) {
      EXPECT_EQ(item.severity, diag::Severity::Error) << c.what;
      // The spaces around the path make this match the whole path, so "settings" would not pass
      // for "settings.color".
      EXPECT_NE(item.detail.find("Attribute " + item.path->String() + " "), std::string::npos) << item.detail;
      got.emplace_back(item.path->String(), item.summary);
    }
    // Only the set of findings matters here, not the order in which the levels are visited.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want) << c.what;
  }
  // Repeats one case for its detail text, which has to tell the user what to do and not just name
  // the attribute.
  const auto d = engine::ValidateConfig({}, s, named.WithAttribute("id", S("5")));
  ASSERT_EQ(d.size(), 1U);
  EXPECT_NE(d[0].detail.find("Remove the configuration line"), std::string::npos) << d[0].detail;
}

TEST(SchemaCheck, RefusesDefinitionsThatWouldBreakPlans) {
  const schema::Schema s{.Attributes = {
                             schema::StringAttribute{.Name = "a", .Optional = true, .Default = "x"},
                             schema::StringAttribute{.Name = "b", .Required = true, .Computed = true},
                             schema::StringAttribute{.Name = "c"},
                             schema::SetAttribute{.Name = "d",
                                                  .ElementType = types::StringType(),
                                                  .Optional = true,
                                                  .Computed = true,
                                                  .Default = types::Set::Empty(types::Int64Type())},
                             schema::StringAttribute{.Name = "a", .Optional = true},
                         }};
  // One error for each fault: the first `a` has a default without being computed, `b` is both
  // required and computed, `c` is neither required, optional nor computed, the default of `d` has
  // integer elements for a set of strings, and the name `a` appears twice. The exact count also
  // shows that checking goes on after the first error.
  EXPECT_EQ(s.Validate().ErrorsCount(), 5U);
}

}  // namespace
}  // namespace platform::framework
