// quorvane_stream and quorvane_streams: one stream by its id, and all of them.
#pragma once

#include "internal/provider/stream_resource.h"

namespace internal::provider {

using StreamDataSource = ObjectDataSource<StreamTraits>;
using StreamsDataSource = ListDataSource<StreamTraits>;

std::unique_ptr<fw::datasource::DataSource> NewStreamDataSource();
std::unique_ptr<fw::datasource::DataSource> NewStreamsDataSource();

}  // namespace internal::provider
