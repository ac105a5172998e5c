// Server URL resolution from the server lists and the context's overrides.
#include <gtest/gtest.h>

#include "quorvane/configuration.h"

namespace {

using namespace quorvane;

// One server whose region appears twice, to show that every occurrence is replaced. region must be
// one of a, b or eu and defaults to eu. v has no list of allowed values, so any text will do.
ServerConfigurations Templated() {
  return {ServerConfiguration{
      "https://{region}.example/{region}/{v}",
      "templated",
      {{"region", ServerVariable{"", "eu", {"a", "b", "eu"}}}, {"v", ServerVariable{"", "v1", {}}}}}};
}

TEST(ServerURLs, IndexAndVariables) {
  const ServerConfigurations one{ServerConfiguration{"http://h/api", "", {}}};
  const ServerVariableValues unknown{{"zone", "x"}};
  EXPECT_EQ(one.URL(0, nullptr).first, "http://h/api");
  // Values for variables the server does not declare are ignored, not refused.
  EXPECT_EQ(one.URL(0, &unknown).first, "http://h/api");
  // The limit in the message is the last valid index, not the number of servers: 0 for a list of
  // one and -1 for an empty list.
  EXPECT_EQ(one.URL(1, nullptr).second.Error(), "index 1 out of range 0");
  EXPECT_EQ(one.URL(-1, nullptr).second.Error(), "index -1 out of range 0");
  EXPECT_EQ(ServerConfigurations{}.URL(0, nullptr).second.Error(), "index 0 out of range -1");

  const ServerConfigurations t = Templated();
  EXPECT_EQ(t.URL(0, nullptr).first, "https://eu.example/eu/v1");
  const ServerVariableValues a{{"region", "a"}, {"v", "anything"}};
  // Given values replace the defaults, and "anything" passes because v lists no allowed values.
  // The region c below is refused, since its variable does list them.
  EXPECT_EQ(t.URL(0, &a).first, "https://a.example/a/anything");
  const ServerVariableValues c{{"region", "c"}};
  EXPECT_EQ(t.URL(0, &c).second.Error(), "the variable region in the server URL has invalid value c. Must be [a b eu]");
}

TEST(ServerURLs, ContextOverridesAndTheirTypeErrors) {
  Configuration cfg;
  cfg.Servers = {ServerConfiguration{"http://zero", "", {}}, ServerConfiguration{"http://one", "", {}}};
  // Only S.Op has servers of its own, while S.Other falls back to the general list.
  cfg.OperationServers["S.Op"] = Templated();
  const Context bg = Context::Background();

  EXPECT_EQ(cfg.ServerURLWithContext(Context(), "S.Other").first, "http://zero");
  EXPECT_EQ(cfg.ServerURLWithContext(Context(), "S.Op").first, "https://eu.example/eu/v1");
  EXPECT_EQ(cfg.ServerURLWithContext(bg, "S.Other").first, "http://zero");
  EXPECT_EQ(cfg.ServerURLWithContext(bg.WithValue(ContextServerIndex, 1), "S.Other").first, "http://one");
  // The general index 1 would be out of range for S.Op, whose list has one server. Its success
  // with index 0 therefore proves that the operation's own index goes first, while S.Other still
  // uses the general one.
  const auto perOp = bg.WithValue(ContextServerIndex, 1)
                         .WithValue(ContextOperationServerIndices, std::map<std::string, int>{{"S.Op", 0}});
  EXPECT_EQ(cfg.ServerURLWithContext(perOp, "S.Op").first, "https://eu.example/eu/v1");
  EXPECT_EQ(cfg.ServerURLWithContext(perOp, "S.Other").first, "http://one");
  // The operation variables name only S.Else, so S.Op takes the general ones: region becomes b,
  // and v keeps its default.
  const auto vars = bg.WithValue(ContextServerVariables, ServerVariableValues{{"region", "b"}})
                        .WithValue(ContextOperationServerVariables,
                                   std::map<std::string, ServerVariableValues>{{"S.Else", {{"region", "a"}}}});
  EXPECT_EQ(cfg.ServerURLWithContext(vars, "S.Op").first, "https://b.example/b/v1");

  struct Case {
    Context ctx;
    const char* error;
  };
  // A value of the wrong type is an error and does not fall back to a default. The match is exact:
  // an int64 holding 1 is refused where an int is wanted.
  const Case cases[] = {
      {bg.WithValue(ContextServerIndex, std::string("1")), "Invalid type string should be int"},
      {bg.WithValue(ContextServerIndex, std::int64_t{1}), "Invalid type int64 should be int"},
      {bg.WithValue(ContextOperationServerIndices, 1), "Invalid type int should be map[string]int"},
      {bg.WithValue(ContextServerVariables, 1),
       "ctx value of ContextServerVariables has invalid type int should be map[string]string"},
      {bg.WithValue(ContextOperationServerVariables, ServerVariableValues{}),
       "ctx value of ContextOperationServerVariables has invalid type map[string]string should be "
       "map[string]map[string]string"},
  };
  for (const auto& c : cases) EXPECT_EQ(cfg.ServerURLWithContext(c.ctx, "S.Op").second.Error(), c.error);
}

TEST(Configuration, DefaultsAndContextKeys) {
  const auto cfg = NewConfiguration();
  EXPECT_EQ(cfg->UserAgent, "OpenAPI-Generator/1.0.0/cpp");
  ASSERT_EQ(cfg->Servers.size(), 1U);
  EXPECT_EQ(cfg->Servers[0].Description, "No description provided");
  EXPECT_TRUE(cfg->Host.empty() && cfg->Scheme.empty() && cfg->DefaultHeader.empty() && !cfg->Debug);
  EXPECT_FALSE(cfg->HTTPClient);
  cfg->AddDefaultHeader("X-A", "1");
  // Adding a name again replaces its value, so the defaults hold one value per name.
  cfg->AddDefaultHeader("X-A", "2");
  EXPECT_EQ(cfg->DefaultHeader.at("X-A"), "2");

  EXPECT_EQ(ContextAccessToken.String(), "auth accesstoken");
  const Context ctx = Context::Background().WithValue(ContextAccessToken, std::string("t"));
  EXPECT_EQ(std::any_cast<std::string>(*ctx.Value(ContextAccessToken)), "t");
  // An absent key gives a null pointer, so a caller must check before it dereferences, as the line
  // above does not need to.
  EXPECT_EQ(ctx.Value(contextKey("serverIndex")), nullptr);
  // Keys are equal when their texts are: one made afresh finds the value stored under the
  // constant.
  EXPECT_NE(ctx.Value(contextKey("accesstoken")), nullptr);
  // The newest value for a key hides the earlier one, even when its type differs.
  EXPECT_EQ(ctx.WithValue(ContextAccessToken, 5).Value(ContextAccessToken)->type(), typeid(int));
}

}  // namespace
