// What the lifecycle's concepts refuse: traits whose capabilities their
// records contradict (a misspelt Update, Enable or Disable), without the
// names they need, or whose single read takes another path parameter than
// the id while they state no PathParameter. A misspelt option does not
// compile at all.
#include <gtest/gtest.h>

#include "internal/provider/stream.h"
#include "internal/provider/user.h"

namespace {

namespace provider = internal::provider;
namespace lifecycle = provider::lifecycle;
namespace fw = platform::framework;

// A stream kind without its capabilities; the variants below add them. The
// schemas are only declared: the concepts never call them.
struct Bare {
  static constexpr provider::ObjectOptions kOptions{
      .noun = "stream", .nouns = "streams", .suffix = "_stream", .listSuffix = "_streams"};
  using ResourceState = provider::models::Stream;
  using DataSourceState = provider::models::Stream;
  using ListState = provider::models::Streams;
  static constexpr auto kService = &quorvane::APIClient::StreamsAPI;
  using Create = quorvane::ApiCreateStreamRequest;
  using Read = quorvane::ApiGetStreamRequest;
  using List = quorvane::ApiGetStreamsRequest;
  using Delete = quorvane::ApiDeleteStreamRequest;
  static fw::schema::Schema ResourceSchema();
  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

struct Whole : Bare {
  using Update = quorvane::ApiUpdateStreamRequest;
  using Enable = quorvane::ApiEnableStreamRequest;
  using Disable = quorvane::ApiDisableStreamRequest;
};
struct UpdateMisspelt : Bare {
  using Updat = quorvane::ApiUpdateStreamRequest;
  using Enable = quorvane::ApiEnableStreamRequest;
  using Disable = quorvane::ApiDisableStreamRequest;
};
struct EnableMisspelt : Bare {
  using Update = quorvane::ApiUpdateStreamRequest;
  using Enabel = quorvane::ApiEnableStreamRequest;
  using Disable = quorvane::ApiDisableStreamRequest;
};
struct WithoutSuffixes : Whole {
  static constexpr provider::ObjectOptions kOptions{.noun = "stream", .nouns = "streams"};
};
struct WithoutNoun : Whole {
  static constexpr provider::ObjectOptions kOptions{.suffix = "_stream", .listSuffix = "_streams"};
};

// The user read as "me", without its PathParameter: the read's path is the user-id
// union, which the configured id does not give.
struct MeWithoutPathParameter : provider::UserOperations {
  static constexpr provider::ObjectOptions kOptions{.noun = "user", .suffix = "_user_me"};
  static fw::schema::Schema DataSourceSchema();
};

TEST(LifecycleTraits, RefuseWhatTheRecordsContradict) {
  EXPECT_TRUE(lifecycle::ResourceTraits<Whole>);
  EXPECT_TRUE(lifecycle::DataSourceTraits<Whole>);
  EXPECT_TRUE(lifecycle::ListTraits<Whole>);
  // The stream's record makes an update body and holds `enabled`.
  EXPECT_FALSE(lifecycle::ResourceTraits<Bare>);
  EXPECT_FALSE(lifecycle::ResourceTraits<UpdateMisspelt>);
  EXPECT_FALSE(lifecycle::ResourceTraits<EnableMisspelt>);

  EXPECT_FALSE(lifecycle::ResourceTraits<WithoutSuffixes>);
  EXPECT_FALSE(lifecycle::DataSourceTraits<WithoutSuffixes>);
  EXPECT_FALSE(lifecycle::ListTraits<WithoutSuffixes>);
  EXPECT_FALSE(lifecycle::ResourceTraits<WithoutNoun>);
  EXPECT_FALSE(lifecycle::ListTraits<WithoutNoun>);

  EXPECT_TRUE(lifecycle::DataSourceTraits<provider::UserMeTraits>);
  EXPECT_FALSE(lifecycle::DataSourceTraits<MeWithoutPathParameter>);
}

}  // namespace
