// Semantic equality on a resource that a server gives back in other forms:
// which forms mean the same, the replacements that a form of the same value
// does not ask for (and the conditions of those that private data can
// waive), the forms kept after a read or an apply, and updates that ask
// nothing of the server.
#include <gtest/gtest.h>

#include "platform/framework/internal/engine.h"
#include "platform/framework/semantic.h"
#include "tests/values/value_printer.h"

namespace platform::framework {
namespace {

namespace engine = internal::engine;
using values::Value;

Value S(const char* s) { return Value::String(s); }
Value I(std::int64_t i) { return Value::Int(i); }
const Value kNullString = Value::Null(types::StringType());
const Value kNullInt = Value::Null(types::Int64Type());

TEST(SemanticEquality, FormsThatMeanTheSame) {
  const auto text = semantic::TextApartFromWhiteSpace();
  const auto zero = semantic::ZeroIsNull();
  struct Case {
    const char* what;
    semantic::SemanticEquality equality;
    Value a, b;
    bool equal;
  };
  for (const Case& c : {
           Case{"identical", nullptr, S("a\n"), S("a\n"), true},
           Case{"no equality: only identical", nullptr, S("a\n"), S("a\r\n"), false},
           Case{"line ends", text, S("-----BEGIN X-----\nAB\nCD\n-----END X-----\n"),
                S("-----BEGIN X-----\r\nAB\r\nCD\r\n-----END X-----\r\n"), true},
           Case{"wrapping and white space at the ends", text, S("  AB\nCD\n"), S("ABCD"), true},
           Case{"other characters", text, S("AB\nCD\n"), S("AB\nCE\n"), false},
           Case{"one text the start of the other", text, S("AB"), S("AB C"), false},
           Case{"a text and null", text, S(""), kNullString, false},
           Case{"unknown", text, Value::Unknown(types::StringType()), S("AB"), false},
           Case{"unknown itself", text, Value::Unknown(types::StringType()), Value::Unknown(types::StringType()), true},
           Case{"0 and null", zero, I(0), kNullInt, true},
           Case{"null and 0", zero, kNullInt, I(0), true},
           Case{"7 and null", zero, I(7), kNullInt, false},
           Case{"7 and 0", zero, I(7), I(0), false},
           Case{"0 and unknown", zero, I(0), Value::Unknown(types::Int64Type()), false},
           Case{"false and null", semantic::FalseIsNull(), Value::Bool(false), Value::Null(types::BoolType()), true},
           Case{"true and null", semantic::FalseIsNull(), Value::Bool(true), Value::Null(types::BoolType()), false},
       }) {
    EXPECT_EQ(semantic::Equal(c.equality, c.a, c.b), c.equal) << c.what;
  }
}

// A certificate-like resource: texts that the server gives back with other
// line ends, a secret it never shows (adopted where the private data notes
// that the state was found, not made), a certificate id for which it writes
// 0, and a setting it may leave out.
class Semantic : public ::testing::Test {
 protected:
  static bool Found(const planmodifier::Request& req) { return req.Private.GetKey("found") == "true"; }

  schema::Schema schema{
      .Attributes = {
          schema::Int64Attribute{.Name = "id", .Computed = true, .PlanModifiers = {planmodifier::UseStateForUnknown()}},
          schema::StringAttribute{.Name = "modified_on", .Computed = true},
          schema::StringAttribute{.Name = "pem",
                                  .Required = true,
                                  .PlanModifiers = {planmodifier::RequiresReplace()},
                                  .SemanticEquality = semantic::TextApartFromWhiteSpace()},
          schema::StringAttribute{
              .Name = "secret",
              .Required = true,
              .Sensitive = true,
              .PlanModifiers = {planmodifier::RequiresReplaceIf(
                  [](const planmodifier::Request& req) { return !(req.StateValue.IsNull() && Found(req)); },
                  "a secret that a found state lacks is adopted")}},
          schema::Int64Attribute{.Name = "wait",
                                 .Optional = true,
                                 .Computed = true,
                                 .PlanModifiers = {planmodifier::RequiresReplaceIf(
                                     [](const planmodifier::Request& req) {
                                       return !(req.PlanValue.IsUnknown() && !req.ConfigValue.IsUnknown());
                                     },
                                     "left out, it keeps the prior value")}},
          schema::Int64Attribute{.Name = "cert", .Optional = true, .SemanticEquality = semantic::ZeroIsNull()},
          schema::SingleNestedAttribute{
              .Name = "site",
              .Attributes = {schema::StringAttribute{
                  .Name = "html", .Optional = true, .SemanticEquality = semantic::TextApartFromWhiteSpace()}},
              .Optional = true},
      }};
  const values::Type type = schema.ObjectType();
  const values::Type siteType = types::ObjectType({{"html", types::StringType()}});

  Value Obj(values::NamedValues attrs) const { return Value::Object(type, std::move(attrs)); }
  Value Site(const char* html) const { return Value::Object(siteType, {{"html", S(html)}}); }

  // The state after an import: what the server shows.
  Value Imported() const {
    return Obj({{"id", I(4)}, {"modified_on", S("t1")}, {"pem", S("A\r\nB\r\n")}, {"wait", I(30)}, {"cert", kNullInt}});
  }

  // Terraform's proposed new state: the configuration, with the computed
  // attributes that it leaves null taken from the prior state.
  engine::PlanResult Plan(const Value& prior, const Value& config, const privatestate::ProviderData& notes = {}) const {
    auto members = config.Members();
    for (const auto& a : schema.Attributes) {
      if (a.IsComputed() && config.Attribute(a.Name())->IsNull()) members[a.Name()] = prior.AttributeValue(a.Name());
    }
    return engine::PlanResourceChange({}, schema, prior, Value::Object(type, members), config, notes);
  }

  static privatestate::ProviderData FoundNotes() {
    privatestate::ProviderData notes;
    EXPECT_FALSE(notes.SetKey("found", "true").HasError());
    return notes;
  }
};

TEST_F(Semantic, AValueTheServerDidNotShowOrShowsInAnotherFormIsAdoptedNotReplaced) {
  const Value config = Obj({{"pem", S("A\nB\n")}, {"secret", S("k")}, {"cert", I(0)}});
  EXPECT_EQ(Plan(Imported(), config).requires_replace, std::vector{path::Root("secret")})
      << "without the note, a value that the state lacks is held by nobody";
  const auto plan = Plan(Imported(), config, FoundNotes());
  ASSERT_FALSE(plan.diagnostics.HasError());
  EXPECT_TRUE(plan.requires_replace.empty()) << plan.requires_replace.front().String();
  // An in-place change of the configured forms; `wait`, left to the
  // provider, is unknown as every computed value of a change.
  EXPECT_EQ(*plan.planned.Attribute("pem"), S("A\nB\n"));
  EXPECT_EQ(*plan.planned.Attribute("secret"), S("k"));
  EXPECT_TRUE(plan.planned.Attribute("wait")->IsUnknown());
  EXPECT_EQ(*plan.planned.Attribute("id"), I(4));
}

TEST_F(Semantic, AShownValueThatDiffersStillReplaces) {
  const Value prior = Imported().WithAttribute("secret", S("k"));
  struct Case {
    const char* what;
    Value config;
    std::vector<path::Path> replaced;
  };
  for (const Case& c : {
           Case{"another text", Obj({{"pem", S("A\nC\n")}, {"secret", S("k")}}), {path::Root("pem")}},
           Case{"another secret", Obj({{"pem", S("A\nB")}, {"secret", S("other")}}), {path::Root("secret")}},
           Case{"another configured setting",
                Obj({{"pem", S("A\nB")}, {"secret", S("k")}, {"wait", I(60)}}),
                {path::Root("wait")}},
           Case{"a setting not known yet",
                Obj({{"pem", S("A\nB")}, {"secret", S("k")}, {"wait", Value::Unknown(types::Int64Type())}}),
                {path::Root("wait")}},
       }) {
    EXPECT_EQ(Plan(prior, c.config, FoundNotes()).requires_replace, c.replaced) << c.what;
  }
  // Nothing replaces on create.
  EXPECT_TRUE(Plan(Value::Null(type), Obj({{"pem", S("A")}, {"secret", S("k")}})).requires_replace.empty());
}

TEST_F(Semantic, ReadAndApplyKeepTheFormTerraformHolds) {
  const Value held = Obj(
      {{"id", I(4)}, {"pem", S("A\nB\n")}, {"secret", S("k")}, {"cert", I(0)}, {"site", Site("<p>\n")}});
  const Value server = Obj({{"id", I(4)},
                            {"modified_on", S("t2")},
                            {"pem", S("A\r\nB\r\n")},
                            {"secret", S("k")},
                            {"cert", kNullInt},
                            {"site", Site("<p>\r\n")}});
  const Value kept = semantic::KeepEquals(schema, server, held);
  EXPECT_EQ(*kept.Attribute("pem"), S("A\nB\n"));
  EXPECT_EQ(*kept.Attribute("cert"), I(0));
  EXPECT_EQ(*kept.Attribute("site"), Site("<p>\n"));
  EXPECT_EQ(*kept.Attribute("modified_on"), S("t2")) << "no equality: the server's";

  // What really differs is the server's; a removed object stays removed,
  // and unknown planned values are filled by the server.
  const Value other = server.WithAttribute("pem", S("C\n")).WithAttribute("cert", I(7));
  EXPECT_EQ(semantic::KeepEquals(schema, other, held), other.WithAttribute("site", Site("<p>\n")));
  EXPECT_TRUE(semantic::KeepEquals(schema, Value::Null(type), held).IsNull());
  const Value planned = held.WithAttribute("pem", Value::Unknown(types::StringType()));
  EXPECT_EQ(*semantic::KeepEquals(schema, server, planned).Attribute("pem"), S("A\r\nB\r\n"));
}

TEST_F(Semantic, UpdatesThatAskNothingAreRecordedWithThePriorsComputedValues) {
  const Value prior = Imported().WithAttribute("secret", S("k"));
  // The configured 0 for the shown null, the text in another form, a
  // computed value left unknown.
  const Value same = prior.WithAttribute("cert", I(0))
                         .WithAttribute("pem", S("A\nB\n"))
                         .WithAttribute("modified_on", Value::Unknown(types::StringType()));
  EXPECT_TRUE(semantic::Unchanged(schema, same, prior));
  EXPECT_EQ(semantic::Adopted(same, prior), same.WithAttribute("modified_on", S("t1")));
  for (const Value& asks : {same.WithAttribute("cert", I(7)), same.WithAttribute("secret", S("new")),
                            same.WithAttribute("site", Site("x"))}) {
    EXPECT_FALSE(semantic::Unchanged(schema, asks, prior)) << "asks for a change";
  }
  EXPECT_FALSE(semantic::Unchanged(schema, prior, Imported())) << "a secret that the server did not show";
}

// A default that means the same as the prior value (false for the null of
// a server that shows none) plans no change; on create it is the default.
TEST(SemanticDefaults, KeepThePriorFormOfTheSameMeaning) {
  const schema::Schema schema{.Attributes = {schema::StringAttribute{.Name = "name", .Required = true},
                                             schema::StringAttribute{.Name = "modified_on", .Computed = true},
                                             schema::BoolAttribute{.Name = "flag",
                                                                   .Optional = true,
                                                                   .Computed = true,
                                                                   .Default = false,
                                                                   .SemanticEquality = semantic::FalseIsNull()}}};
  const values::Type type = schema.ObjectType();
  const Value nullFlag = Value::Null(types::BoolType());
  const Value prior = Value::Object(type, {{"name", S("a")}, {"modified_on", S("t1")}, {"flag", nullFlag}});
  const Value config = Value::Object(type, {{"name", S("a")}});
  const auto unchanged = engine::PlanResourceChange({}, schema, prior, prior, config);
  EXPECT_EQ(unchanged.planned, prior);
  const auto changed = engine::PlanResourceChange({}, schema, prior, prior.WithAttribute("name", S("b")),
                                                  config.WithAttribute("name", S("b")));
  EXPECT_EQ(*changed.planned.Attribute("flag"), nullFlag);
  EXPECT_TRUE(changed.planned.Attribute("modified_on")->IsUnknown());
  const Value created = Value::Object(type, {{"name", S("a")}});
  EXPECT_EQ(*engine::PlanResourceChange({}, schema, Value::Null(type), created, config).planned.Attribute("flag"),
            Value::Bool(false));
  const Value on = prior.WithAttribute("flag", Value::Bool(true));
  EXPECT_EQ(*engine::PlanResourceChange({}, schema, on, on, config).planned.Attribute("flag"), Value::Bool(false))
      << "a default of another meaning is planned";
}

}  // namespace
}  // namespace platform::framework
