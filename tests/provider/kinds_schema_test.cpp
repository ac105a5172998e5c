// The schemas of every kind's three components: well formed, in agreement
// with the state records, and the data sources repeating the resource's
// attributes read-only.
#include <gtest/gtest.h>

#include <algorithm>

#include "internal/provider/dead_host_data_source.h"
#include "internal/provider/proxy_host_data_source.h"
#include "internal/provider/redirection_host_data_source.h"
#include "internal/provider/settings_data_source.h"
#include "internal/provider/settings_resource.h"
#include "internal/provider/stream_data_source.h"
#include "internal/provider/user_data_source.h"

namespace {

namespace provider = internal::provider;

template <class Kind>
class KindSchemas : public ::testing::Test {};

using Kinds = ::testing::Types<provider::ProxyHostKind, provider::RedirectionHostKind, provider::DeadHostKind,
                               provider::StreamKind>;
TYPED_TEST_SUITE(KindSchemas, Kinds);

TYPED_TEST(KindSchemas, AgreeWithTheStateRecords) {
  using Kind = TypeParam;
  const auto resource = Kind::ResourceSchema();
  const auto single = Kind::DataSourceSchema();
  const auto list = Kind::ListSchema();
  for (const auto* s : {&resource, &single, &list}) EXPECT_TRUE(s->Validate().empty()) << s->MarkdownDescription;
  EXPECT_EQ(resource.ObjectType(), Kind::State::GetType());
  EXPECT_EQ(single.ObjectType(), Kind::State::GetType());
  EXPECT_EQ(list.ObjectType(), platform::framework::ObjectTypeOf<typename Kind::ListState>());

  ASSERT_EQ(single.Attributes.size(), resource.Attributes.size());
  for (size_t i = 0; i < resource.Attributes.size(); ++i) {
    const auto& r = resource.Attributes[i];
    const auto& d = single.Attributes[i];
    EXPECT_EQ(d.Name(), r.Name());
    EXPECT_EQ(d.IsRequired(), r.Name() == "id") << r.Name();
    EXPECT_EQ(d.IsComputed(), r.Name() != "id") << r.Name();
    EXPECT_FALSE(d.IsOptional() || d.Default() || !d.Validators().empty() || !d.PlanModifiers().empty()) << r.Name();
    for (const auto& nested : d.NestedAttributes()) {
      EXPECT_TRUE(nested.IsComputed() && !nested.IsRequired() && !nested.Default()) << nested.Name();
    }
  }
  const auto& element = list.Attributes.at(0).NestedAttributes();
  ASSERT_EQ(element.size(), single.Attributes.size());
  for (size_t i = 0; i < element.size(); ++i) {
    EXPECT_TRUE(element[i].IsComputed() && !element[i].IsRequired()) << element[i].Name();
    EXPECT_EQ(element[i].MarkdownDescription(), single.Attributes[i].MarkdownDescription()) << element[i].Name();
  }
}

// The data sources repeat the resource's descriptions, but where a kind
// words them for reading.
TEST(KindSchemas, DataSourceDescriptions) {
  namespace fw = platform::framework;
  const auto differing = [](const fw::schema::Schema& a, const fw::schema::Schema& b) {
    std::vector<std::string> names;
    for (size_t i = 0; i < a.Attributes.size(); ++i) {
      if (a.Attributes[i].MarkdownDescription() != b.Attributes[i].MarkdownDescription()) {
        names.push_back(a.Attributes[i].Name());
      }
    }
    return names;
  };
  EXPECT_TRUE(differing(provider::ProxyHostKind::ResourceSchema(), provider::ProxyHostKind::DataSourceSchema()).empty());
  EXPECT_TRUE(differing(provider::StreamKind::ResourceSchema(), provider::StreamKind::DataSourceSchema()).empty());
  EXPECT_TRUE(differing(provider::DeadHostKind::ResourceSchema(), provider::DeadHostKind::DataSourceSchema()).empty());
  const auto redirection = provider::RedirectionHostKind::DataSourceSchema();
  EXPECT_EQ(differing(provider::RedirectionHostKind::ResourceSchema(), redirection),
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
  const auto one = provider::UserKind::DataSourceSchema();
  const auto me = provider::UserMeKind::DataSourceSchema();
  const auto list = provider::UserKind::ListSchema();
  for (const auto* s : {&one, &me, &list}) EXPECT_TRUE(s->Validate().empty()) << s->MarkdownDescription;
  EXPECT_EQ(one.ObjectType(), provider::models::User::GetType());
  EXPECT_EQ(me.ObjectType(), provider::models::User::GetType());
  EXPECT_EQ(list.ObjectType(), fw::ObjectTypeOf<provider::models::Users>());
  EXPECT_EQ(one.MarkdownDescription, me.MarkdownDescription);

  const auto& element = list.Attributes.at(0).NestedAttributes();
  ASSERT_EQ(element.size(), me.Attributes.size());
  for (size_t i = 0; i < me.Attributes.size(); ++i) {
    const auto& a = me.Attributes[i];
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
  EXPECT_EQ(data.ObjectType(), resource.ObjectType());

  const auto& site = data.Attributes.at(0);
  EXPECT_TRUE(site.IsComputed() && !site.IsOptional() && site.PlanModifiers().empty());
  EXPECT_EQ(site.MarkdownDescription(), resource.Attributes.at(0).MarkdownDescription());
  for (const auto& nested : site.NestedAttributes()) {
    EXPECT_TRUE(nested.IsComputed() && !nested.IsRequired() && !nested.IsOptional()) << nested.Name();
    EXPECT_TRUE(nested.Validators().empty()) << nested.Name();
  }
}

}  // namespace
