// quorvane_stream, the resource and the data source of one stream by its id,
// and quorvane_streams, all of them: a port of the server that forwards TCP
// and UDP traffic to another host and port.
#pragma once

#include "internal/provider/lifecycle.h"
#include "internal/provider/models/stream.h"

namespace internal::provider {

struct StreamTraits {
  static constexpr ObjectOptions kOptions{
      .noun = "stream", .nouns = "streams", .suffix = "_stream", .listSuffix = "_streams"};
  using ResourceState = models::Stream;
  using DataSourceState = models::Stream;
  using ListState = models::Streams;
  static constexpr auto kService = &quorvane::APIClient::StreamsAPI;
  using Create = quorvane::ApiCreateStreamRequest;
  using Read = quorvane::ApiGetStreamRequest;
  using List = quorvane::ApiGetStreamsRequest;
  using Update = quorvane::ApiUpdateStreamRequest;
  using Delete = quorvane::ApiDeleteStreamRequest;
  using Enable = quorvane::ApiEnableStreamRequest;
  using Disable = quorvane::ApiDisableStreamRequest;

  static fw::schema::Schema ResourceSchema();
  static fw::schema::Schema DataSourceSchema();
  static fw::schema::Schema ListSchema();
};

static_assert(lifecycle::ResourceTraits<StreamTraits> && lifecycle::DataSourceTraits<StreamTraits> &&
              lifecycle::ListTraits<StreamTraits>);

using StreamResource = ObjectResource<StreamTraits>;
using StreamDataSource = ObjectDataSource<StreamTraits>;
using StreamsDataSource = ListDataSource<StreamTraits>;

std::unique_ptr<fw::resource::Resource> NewStreamResource();
std::unique_ptr<fw::datasource::DataSource> NewStreamDataSource();
std::unique_ptr<fw::datasource::DataSource> NewStreamsDataSource();

}  // namespace internal::provider
