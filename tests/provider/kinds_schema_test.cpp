// The schemas of every kind's three components: well formed, in agreement
// with the state records, and the data sources repeating the resource's
// attributes read-only.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "internal/provider/access_list.h"
#include "internal/provider/dead_host.h"
#include "internal/provider/proxy_host.h"
#include "internal/provider/redirection_host.h"
#include "internal/provider/settings.h"
#include "internal/provider/stream.h"
#include "internal/provider/user.h"

namespace {

namespace provider = internal::provider;

// Holds no state: a test body takes its kind from TypeParam and calls the static schema functions
// of the traits, so there is nothing to set up.
template <class Kind>
class KindSchemas : public ::testing::Test {};

using Kinds = ::testing::Types<provider::ProxyHostTraits, provider::RedirectionHostTraits, provider::DeadHostTraits,
                               provider::StreamTraits, provider::AccessListTraits>;
// A typed suite runs once for each entry of Kinds, as KindSchemas/0 to KindSchemas/4, which keeps
// it apart from the plain TEST(KindSchemas, ...) cases below, whose suite name has no suffix. A
// kind added to the list must offer the three schema functions and the types ResourceState,
// DataSourceState and ListState.
TYPED_TEST_SUITE(KindSchemas, Kinds);

TYPED_TEST(KindSchemas, AgreeWithTheStateRecords) {
  using Kind = TypeParam;
  const auto resource = Kind::ResourceSchema();
  const auto single = Kind::DataSourceSchema();
  const auto list = Kind::ListSchema();
  // Validate returns its findings, so an empty result means well formed; the description in the
  // message tells which of the three schemas failed.
  for (const auto* s : {&resource, &single, &list}) EXPECT_TRUE(s->Validate().empty()) << s->MarkdownDescription;
  // Comparing whole object types ties a schema to the record that is read from and written to it:
  // an attribute present on one side only, or with another type there, makes the types unequal.
  EXPECT_EQ(resource.ObjectType(), Kind::ResourceState::GetType());
  EXPECT_EQ(single.ObjectType(), Kind::DataSourceState::GetType());
  EXPECT_EQ(list.ObjectType(), platform::framework::ObjectTypeOf<typename Kind::ListState>());

  // Must stop the test on a mismatch: the loop below uses the resource's index on the data
  // source's attributes, and a shorter list would be read past its end.
  ASSERT_EQ(single.Attributes.size(), resource.Attributes.size());
  // Attributes are paired by position, not looked up by name, so the data source must also keep
  // the resource's order.
  for (size_t i = 0; i < resource.Attributes.size(); ++i) {
    const auto& r = resource.Attributes[i];
    const auto& d = single.Attributes[i];
    EXPECT_EQ(d.Name(), r.Name());
    // The id is the key of the lookup and so the one input: required and not computed. For any
    // other attribute, such as a port, the two flags are the other way round.
    EXPECT_EQ(d.IsRequired(), r.Name() == "id") << r.Name();
    EXPECT_EQ(d.IsComputed(), r.Name() != "id") << r.Name();
    EXPECT_FALSE(d.IsOptional() || d.Default() || !d.Validators().empty() || !d.PlanModifiers().empty()) << r.Name();
    // No exception for the id here: a nested object's id is part of the answer, not an input.
    for (const auto& nested : d.NestedAttributes()) {
      EXPECT_TRUE(nested.IsComputed() && !nested.IsRequired() && !nested.Default()) << nested.Name();
    }
  }
  // The list's first attribute holds the objects; its nested attributes are those of one object.
  const auto& element = list.Attributes.at(0).NestedAttributes();
  ASSERT_EQ(element.size(), single.Attributes.size());
  for (size_t i = 0; i < element.size(); ++i) {
    // Here even the id is computed, because the list takes no id to look up. That is why its flags
    // are not simply compared with those of the single data source.
    EXPECT_TRUE(element[i].IsComputed() && !element[i].IsRequired()) << element[i].Name();
    EXPECT_EQ(element[i].MarkdownDescription(), single.Attributes[i].MarkdownDescription()) << element[i].Name();
  }
}

// The data sources repeat the resource's descriptions, but where a kind
// words them for reading.
TEST(KindSchemas, DataSourceDescriptions) {
  namespace fw = platform::framework;
  // Gives the names at which two schemas word their descriptions differently, in schema order;
  // empty means the same words throughout. It pairs by position up to the size of the first
  // schema, so it relies on the equal sizes and order that the typed test above checks.
  const auto differing = [](const fw::schema::Schema& a, const fw::schema::Schema& b) {
    std::vector<std::string> names;
    for (size_t i = 0; i < a.Attributes.size(); ++i) {
      if (a.Attributes[i].MarkdownDescription() != b.Attributes[i].MarkdownDescription()) {
        names.push_back(a.Attributes[i].Name());
      }
    }
    return names;
  };
  EXPECT_TRUE(
      differing(provider::ProxyHostTraits::ResourceSchema(), provider::ProxyHostTraits::DataSourceSchema()).empty());
  EXPECT_TRUE(differing(provider::StreamTraits::ResourceSchema(), provider::StreamTraits::DataSourceSchema()).empty());
  EXPECT_TRUE(
      differing(provider::DeadHostTraits::ResourceSchema(), provider::DeadHostTraits::DataSourceSchema()).empty());
  const auto redirection = provider::RedirectionHostTraits::DataSourceSchema();
  // The expected names are in the order of the schema's attributes, since the helper collects them
  // while it walks.
  EXPECT_EQ(differing(provider::RedirectionHostTraits::ResourceSchema(), redirection),
            (std::vector<std::string>{"forward_http_code", "forward_scheme"}));
  EXPECT_EQ(redirection.Find("forward_scheme")->MarkdownDescription(),
            "The scheme used to forward requests to the redirection host. Can be either `auto`, `http` or `https`.");
  EXPECT_EQ(redirection.Find("forward_http_code")->MarkdownDescription(),
            "The HTTP code used to forward requests to the redirection host.");
}

// The user data sources: one user's attributes, its id the input of
// quorvane_user only.
TEST(UserSchemas, AgreeWithTheStateRecords) {
  namespace fw = platform::framework;
  const auto one = provider::UserTraits::DataSourceSchema();
  const auto me = provider::UserMeTraits::DataSourceSchema();
  const auto list = provider::UserTraits::ListSchema();
  for (const auto* s : {&one, &me, &list}) EXPECT_TRUE(s->Validate().empty()) << s->MarkdownDescription;
  EXPECT_EQ(one.ObjectType(), provider::models::User::GetType());
  EXPECT_EQ(me.ObjectType(), provider::models::User::GetType());
  EXPECT_EQ(list.ObjectType(), fw::ObjectTypeOf<provider::models::Users>());
  EXPECT_EQ(one.MarkdownDescription, me.MarkdownDescription);

  const auto& element = list.Attributes.at(0).NestedAttributes();
  ASSERT_EQ(element.size(), me.Attributes.size());
  for (size_t i = 0; i < me.Attributes.size(); ++i) {
    const auto& a = me.Attributes[i];
    // The schema without an input is the reference of this loop: all its attributes are computed,
    // and the other two schemas are compared with it, differing at most in the required id.
    EXPECT_TRUE(a.IsComputed() && !a.IsRequired() && !a.IsOptional()) << a.Name();
    EXPECT_EQ(one.Attributes[i].IsRequired(), a.Name() == "id") << a.Name();
    EXPECT_EQ(one.Attributes[i].MarkdownDescription(), a.MarkdownDescription()) << a.Name();
    EXPECT_EQ(element[i].MarkdownDescription(), a.MarkdownDescription()) << a.Name();
    for (const auto& nested : a.NestedAttributes()) EXPECT_TRUE(nested.IsComputed()) << nested.Name();
  }
}

// The settings data source repeats the resource's attributes, computed only.
TEST(SettingsSchemas, AgreeWithTheStateRecords) {
  namespace fw = platform::framework;
  const auto resource = provider::SettingsResource::ResourceSchema();
  const auto data = provider::SettingsDataSource::DataSourceSchema();
  for (const auto* s : {&resource, &data}) EXPECT_TRUE(s->Validate().empty()) << s->MarkdownDescription;
  EXPECT_EQ(resource.ObjectType(), fw::ObjectTypeOf<provider::models::Settings>());
  // The line before ties the resource's type to the record, so equality with it ties the data
  // source to the same record.
  EXPECT_EQ(data.ObjectType(), resource.ObjectType());

  const auto& site = data.Attributes.at(0);
  EXPECT_TRUE(site.IsComputed() && !site.IsOptional() && site.PlanModifiers().empty());
  EXPECT_EQ(site.MarkdownDescription(), resource.Attributes.at(0).MarkdownDescription());
  for (const auto& nested : site.NestedAttributes()) {
    EXPECT_TRUE(nested.IsComputed() && !nested.IsRequired() && !nested.IsOptional()) << nested.Name();
    EXPECT_TRUE(nested.Validators().empty()) << nested.Name();
  }
}

// Where the access lists' three schemas differ: the descriptions' forms
// and words, and the passwords and hints, sensitive in each.
TEST(KindSchemas, AccessListDescriptionsAndSecrets) {
  namespace fw = platform::framework;
  using Kind = provider::AccessListTraits;
  // What one walk finds, keyed by dotted path, such as "authorizations.password". The maps come
  // out sorted by name, while `sensitive` keeps the order of the walk.
  struct Seen {
    std::map<std::string, std::string> plain, markdown;
    std::vector<std::string> sensitive;
  };
  // A std::function captured by reference, so that the lambda can call itself for nested
  // attributes. From "authorizations" it passes on the prefix "authorizations.". Empty
  // descriptions are not recorded, so the sizes below count the attributes that have a text of
  // that form.
  const std::function<void(const std::vector<fw::schema::Attribute>&, const std::string&, Seen&)> walk =
      [&walk](const std::vector<fw::schema::Attribute>& attributes, const std::string& prefix, Seen& seen) {
        for (const auto& a : attributes) {
          const std::string name = prefix + a.Name();
          if (!a.Description().empty()) seen.plain[name] = a.Description();
          if (!a.MarkdownDescription().empty()) seen.markdown[name] = a.MarkdownDescription();
          if (a.IsSensitive()) seen.sensitive.push_back(name);
          walk(a.NestedAttributes(), name + ".", seen);
        }
      };
  Seen resource, single, list;
  walk(Kind::ResourceSchema().Attributes, "", resource);
  walk(Kind::DataSourceSchema().Attributes, "", single);
  // Starts inside the list's one attribute, so that its paths carry no extra prefix and match
  // those of the other two.
  walk(Kind::ListSchema().Attributes.at(0).NestedAttributes(), "", list);

  EXPECT_TRUE(resource.markdown.empty()) << "the resource's are plain";
  EXPECT_EQ(resource.plain.size(), 14U);
  EXPECT_TRUE(list.plain.empty()) << "the list's are Markdown";
  EXPECT_EQ(list.markdown.size(), 22U);
  std::vector<std::string> plain;
  plain.reserve(single.plain.size());
  // Iterating the map yields sorted keys, so the expected names are in alphabetical order and not
  // in that of the schema.
  for (const auto& [name, text] : single.plain) plain.push_back(name);
  EXPECT_EQ(plain, (std::vector<std::string>{"authorizations.created_on", "authorizations.id", "authorizations.meta",
                                             "authorizations.modified_on", "authorizations.password_hint",
                                             "authorizations.username"}));
  EXPECT_EQ(single.markdown.size(), 16U);

  // operator[] adds an empty text for a name that is absent, so a missing description fails the
  // comparison; it also changes the map, which is why the sizes are checked before this.
  EXPECT_EQ(resource.plain["owner_user_id"], "The ID of the user that owns the access list.");
  EXPECT_EQ(single.markdown["owner_user_id"], "The Id of the user that owns the access list.");
  EXPECT_EQ(resource.plain["authorizations.password"], "The password hint of the authorization item.");
  EXPECT_EQ(single.plain["authorizations.password_hint"], "The password hint of the authorization item.");
  EXPECT_EQ(list.markdown["authorizations.password_hint"], "The password hint of the authorization item.");
  EXPECT_EQ(single.markdown["access.meta"], "The meta data associated with the authorization item.");
  EXPECT_EQ(single.markdown["pass_auth"], resource.plain["pass_auth"]);
  EXPECT_EQ(list.markdown["access.directive"], "The directive of the access item.");

  // The secret has another name in each direction: the resource takes a password, the data sources
  // show a hint.
  EXPECT_EQ(resource.sensitive, std::vector<std::string>{"authorizations.password"});
  EXPECT_EQ(single.sensitive, std::vector<std::string>{"authorizations.password_hint"});
  EXPECT_EQ(list.sensitive, std::vector<std::string>{"authorizations.password_hint"});

  // Left out, the sets are empty and the flags false.
  const auto schema = Kind::ResourceSchema();
  for (const char* name : {"authorizations", "access"}) {
    // Must stop the test when there is no default, as the next line dereferences it.
    ASSERT_TRUE(schema.Find(name)->Default()) << name;
    EXPECT_TRUE(schema.Find(name)->Default()->IsKnown() && schema.Find(name)->Default()->Elements().empty()) << name;
  }
  for (const char* name : {"pass_auth", "satisfy_any"}) {
    EXPECT_EQ(schema.Find(name)->Default(), platform::values::Value::Bool(false)) << name;
  }
}

}  // namespace
