// Typed access: records read from and written to data, and the conversions
// components build their state with.
#include <gtest/gtest.h>

#include "platform/framework/tfsdk.h"
#include "tests/values/value_printer.h"

namespace platform::framework {
namespace {

using values::Value;

// A record type: Attributes ties each member to its attribute name, and GetType derives the object
// type from those same pairs, so the two cannot drift apart.
struct Location {
  types::String Path;
  types::Int64 Port;
  static auto Attributes() { return Fields(Field("path", &Location::Path), Field("port", &Location::Port)); }
  static values::Type GetType() { return ObjectTypeOf<Location>(); }
};

// Adds collection and object members to the record form. Their C++ types do not tell the element
// or attribute types, so Field takes these as a third argument.
struct Host {
  types::Int64 Id;
  types::Bool Enabled;
  types::Set Names;
  types::Map Meta;
  types::Set Locations;
  types::Object Extra;
  static auto Attributes() {
    // Not in schema order: the record's order is its own.
    return Fields(Field("meta", &Host::Meta, types::MapType(types::StringType())), Field("id", &Host::Id),
                  Field("enabled", &Host::Enabled), Field("names", &Host::Names, types::SetType(types::StringType())),
                  Field("locations", &Host::Locations, types::SetType(Location::GetType())),
                  Field("extra", &Host::Extra, Location::GetType()));
  }
  static values::Type GetType() { return ObjectTypeOf<Host>(); }
};

const Context ctx;

TEST(SetToList, NullGivesNothingUnknownGivesOneErrorKnownGivesElements) {
  // The leftover element shows that ElementsAs replaces the vector's content instead of adding to
  // it, also when there is nothing to convert or the conversion fails.
  std::vector<std::string> out{"stale"};
  EXPECT_TRUE(types::Set::Null(types::StringType()).ElementsAs(ctx, out).empty());
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(types::Set::Empty(types::StringType()).ElementsAs(ctx, out).empty());
  EXPECT_TRUE(out.empty());

  out = {"stale"};
  // A plain vector of strings has no way to say "unknown", so this is an error and not an empty
  // result. Checking the count of errors and the total size rules out an extra warning beside it.
  const auto d = types::Set::Unknown(types::StringType()).ElementsAs(ctx, out);
  EXPECT_EQ(d.ErrorsCount(), 1U);
  EXPECT_EQ(d.size(), 1U);
  EXPECT_TRUE(out.empty());

  // Three inputs give two elements: the second "b" is dropped, and the rest come out as "a", "b"
  // whatever order they went in.
  const auto [set, made] = types::SetValueFrom(ctx, types::StringType(), std::vector<std::string>{"b", "a", "b"});
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(set.ElementsAs(ctx, out).empty());
  EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
}

TEST(SetToList, RecordsComeOutOfSetsOfObjects) {
  const auto [set,
              made] = types::SetValueFrom(ctx, Location::GetType(),
                                          std::vector<Location>{{types::String::Value("/a"), types::Int64::Value(80)},
                                                                {types::String::Value("/b"), types::Int64::Null()}});
  ASSERT_TRUE(made.empty());
  std::vector<Location> out;
  EXPECT_TRUE(set.ElementsAs(ctx, out).empty());
  ASSERT_EQ(out.size(), 2U);
  EXPECT_EQ(out[0].Path.ValueString(), "/a");
  EXPECT_EQ(out[0].Port.ValueInt64(), 80);
  EXPECT_TRUE(out[1].Port.IsNull());
  // Null and a real 0 read the same through ValueInt64, so code that must tell them apart has to
  // ask IsNull first.
  EXPECT_EQ(out[1].Port.ValueInt64(), 0);  // zero content for null

  // A set of another element type is refused, not misread.
  std::vector<Location> wrong;
  // An empty set of strings has no element to convert and so passes, while the set holding "x"
  // below fails.
  EXPECT_TRUE(types::Set::Empty(types::StringType()).ElementsAs(ctx, wrong).empty());
  const auto [names, _] = types::SetValueFrom(ctx, types::StringType(), std::vector<std::string>{"x"});
  EXPECT_TRUE(names.ElementsAs(ctx, wrong).HasError());
}

// A null set can be read as an empty vector, but a record has no form for a missing object, so
// here null is an error just as unknown is.
TEST(ObjectRecord, NullOrUnknownObjectIsAConversionError) {
  Location loc;
  EXPECT_EQ(types::Object::Null(Location::GetType()).As(ctx, loc).ErrorsCount(), 1U);
  EXPECT_EQ(types::Object::Unknown(Location::GetType()).As(ctx, loc).ErrorsCount(), 1U);

  const auto [obj, made] = types::ObjectValueFrom(ctx, Location::GetType(),
                                                  Location{types::String::Value("/x"), types::Int64::Unknown()});
  ASSERT_TRUE(made.empty());
  EXPECT_TRUE(obj.As(ctx, loc).empty());
  EXPECT_EQ(loc.Path.ValueString(), "/x");
  // An unknown member inside a known object is no error, because types::Int64 can itself carry the
  // unknown state.
  EXPECT_TRUE(loc.Port.IsUnknown());
}

TEST(ObjectRecord, MismatchedRecordsAndObjectsAreErrors) {
  // This type lacks `port`, which the record has. The mismatch must be caught in both directions:
  // building an object from the record, and reading an object into it.
  const auto other = types::ObjectType({{"path", types::StringType()}});
  EXPECT_TRUE(types::ObjectValueFrom(ctx, other, Location{}).second.HasError());
  Location loc;
  const auto [obj, _] = types::ObjectValue(other, {{"path", Value::String("/")}});
  EXPECT_TRUE(obj.As(ctx, loc).HasError());
  // A fractional or oversized number is no 64-bit integer.
  const auto [frac, ignored] = types::ObjectValue(Location::GetType(),
                                                  {{"path", Value::String("/")},
                                                   {"port", Value::Num(*values::Number::Parse("1.5"))}});
  EXPECT_TRUE(frac.As(ctx, loc).HasError());
}

TEST(MapFromValues, KeepsNullElementsAndChecksTheirType) {
  // The elements are types::String and not std::string, as just the former can hold the null that
  // must survive in the map.
  const auto [m, d] = types::MapValueFrom(ctx, types::StringType(),
                                          std::map<std::string, types::String>{{"a", types::String::Null()},
                                                                               {"b", types::String::Value("1")}});
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(m.ToValue(),
            Value::Map(types::StringType(), {{"a", Value::Null(types::StringType())}, {"b", Value::String("1")}}));
  EXPECT_TRUE(types::MapValue(types::StringType(), {{"a", Value::Int(1)}}).second.HasError());
}

class Data : public ::testing::Test {
 protected:
  const values::Type type = Host::GetType();
};

TEST_F(Data, GetAndSetRoundTripARecordWithTypedNulls) {
  // Leaves out `enabled`, `meta`, `extra` and the location's `port`. Value::Object fills omitted
  // attributes with nulls of their declared types, which the reads below rely on.
  const Value raw = Value::Object(
      type, {{"id", Value::Int(7)},
             {"names", Value::Set(types::StringType(), {Value::String("b"), Value::String("a")})},
             {"locations",
              Value::Set(Location::GetType(), {Value::Object(Location::GetType(), {{"path", Value::String("/")}})})}});
  tfsdk::Plan plan(raw);
  Host host;
  ASSERT_TRUE(plan.Get(ctx, host).empty());
  EXPECT_EQ(host.Id.ValueInt64(), 7);
  EXPECT_TRUE(host.Enabled.IsNull());
  EXPECT_TRUE(host.Meta.IsNull());
  EXPECT_EQ(host.Meta.ElementType(), types::StringType());  // null maps keep their element type
  EXPECT_EQ(host.Names.Elements().size(), 2U);

  tfsdk::State state(Value::Null(type));
  ASSERT_TRUE(state.Set(ctx, host).empty());
  // Equality covers the omitted attributes too, so Set must write them back as typed nulls and not
  // drop them.
  EXPECT_EQ(state.Raw, raw);

  // A record nothing has filled is all null, sets and maps included.
  ASSERT_TRUE(state.Set(ctx, Host{}).empty());
  EXPECT_EQ(state.Raw, Value::Object(type, {}));
}

TEST_F(Data, SetAttributeOnAnEmptyStateLeavesTheOthersNull) {
  tfsdk::State state(Value::Null(type));
  ASSERT_TRUE(state.SetAttribute(ctx, path::Root("id"), types::Int64::Value(42)).empty());
  EXPECT_EQ(state.Raw, Value::Object(type, {{"id", Value::Int(42)}}));
  // `extra` is still null here, so setting a name below it first has to create the object, leaving
  // its `path` null. A plain std::int64_t is accepted as well as types::Int64.
  ASSERT_TRUE(state.SetAttribute(ctx, path::Root("extra").AtName("port"), std::int64_t{8}).empty());
  EXPECT_EQ(*state.Raw.Attribute("extra"), Value::Object(Location::GetType(), {{"port", Value::Int(8)}}));
  types::Int64 port;
  EXPECT_TRUE(state.GetAttribute(ctx, path::Root("extra").AtName("port"), port).empty());
  EXPECT_EQ(port.ValueInt64(), 8);

  // One failure is an unknown name and the other a wrong type for a known name. Neither may change
  // what the state already holds.
  EXPECT_TRUE(state.SetAttribute(ctx, path::Root("nope"), types::Int64::Value(1)).HasError());
  EXPECT_TRUE(state.SetAttribute(ctx, path::Root("id"), types::String::Value("x")).HasError());
  EXPECT_EQ(*state.Raw.Attribute("id"), Value::Int(42));  // unchanged by the failures

  state.RemoveResource(ctx);
  EXPECT_TRUE(state.Raw.IsNull());
  // A removed resource is a null that keeps its object type, the same form as the state the test
  // began with.
  EXPECT_EQ(state.Raw.GetType(), type);
}

TEST_F(Data, StoringASetOfTheWrongElementTypeIsAnError) {
  Host host;
  // The set is empty, so no element is wrong. The error can come only from the element type that
  // the set itself carries, unlike reading with ElementsAs, which lets an empty set of another
  // type pass.
  host.Names = types::Set::Empty(types::Int64Type());
  tfsdk::State state(Value::Null(type));
  const auto d = state.Set(ctx, host);
  ASSERT_TRUE(d.HasError());
  // The error names the attribute, and the state stays null: a failed Set writes no part of the
  // record.
  EXPECT_EQ(d[0].path, path::Root("names"));
  EXPECT_TRUE(state.Raw.IsNull());
}

}  // namespace
}  // namespace platform::framework
