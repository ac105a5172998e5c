// A resource's private data: the notes that Terraform's bytes hold, how they
// are written back, and the keys and values that a provider may not note.
#include <gtest/gtest.h>

#include "platform/framework/privatestate.h"

namespace platform::framework {
namespace {

using privatestate::ProviderData;

// Each case is decoded and written back. Blank input and an empty object both encode to no bytes
// at all, while a non-empty object comes back compact with its keys sorted, so "b" before "a"
// returns as "a" before "b". Input that fails to decode still yields usable data, which encodes to
// nothing.
TEST(PrivateState, NotesRoundTripThroughTerraformsBytes) {
  struct Case {
    std::string bytes;
    bool error;
    std::string encoded;
  };
  for (const Case& c : {
           Case{"", false, ""},
           Case{"{}", false, ""},
           Case{R"({"b": [1, "x"], "a": {"c": null}})", false, R"({"a":{"c":null},"b":[1,"x"]})"},
           Case{R"({".framework": 1, "note": true})", false, R"({".framework":1,"note":true})"},
           Case{"[1]", true, ""},
           Case{"not json", true, ""},
           Case{"\"text\"", true, ""},
       }) {
    diag::Diagnostics d;
    const ProviderData data = ProviderData::Decode(c.bytes, d);
    EXPECT_EQ(d.HasError(), c.error) << c.bytes;
    EXPECT_EQ(data.Encode(), c.encoded) << c.bytes;
  }
}

TEST(PrivateState, KeysAndValuesThatAProviderMayNote) {
  diag::Diagnostics d;
  ProviderData data = ProviderData::Decode(R"({".framework":1,"kept":"x"})", d);
  ASSERT_FALSE(d.HasError());
  EXPECT_EQ(data.GetKey("kept"), R"("x")");
  EXPECT_EQ(data.GetKey(".framework"), std::nullopt) << "the framework's keys are not the provider's";
  EXPECT_EQ(data.GetKey("none"), std::nullopt);

  // The value is parsed as JSON and stored in its compact form, so the blanks around true are gone
  // when it is read back.
  EXPECT_FALSE(data.SetKey("imported", " true ").HasError());
  EXPECT_EQ(data.GetKey("imported"), "true");
  // A refused note must change nothing: the final encoding still has .framework as 1 and holds
  // neither the empty key nor "bad".
  for (const auto& [key, value] : {std::pair{".framework", "2"}, std::pair{"", "1"}, std::pair{"bad", "{x"}}) {
    EXPECT_TRUE(data.SetKey(key, value).HasError()) << key << " = " << value;
  }
  EXPECT_FALSE(data.SetKey("kept", "").HasError()) << "an empty value removes the note";
  EXPECT_EQ(data.Encode(), R"({".framework":1,"imported":true})");
}

}  // namespace
}  // namespace platform::framework
