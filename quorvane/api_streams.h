// Operations on streams: ports of the server that forward TCP and UDP
// traffic to another host and port.
#pragma once

#include "quorvane/internal/host_operations.h"
#include "quorvane/model_create_certificate_400_response.h"
#include "quorvane/model_create_stream_request.h"
#include "quorvane/model_get_streams_200_response_inner.h"
#include "quorvane/model_update_stream_request.h"

namespace quorvane {

#define QUORVANE_STREAMS_OPERATIONS(X)                                                  \
  QUORVANE_HOST_OPERATIONS(X, "/nginx/streams", "streamID", GetStreams200ResponseInner, \
                           CreateCertificate400Response,                                \
                           CreateStream, ApiCreateStreamRequest, CreateStreamRequest,   \
                           DeleteStream, ApiDeleteStreamRequest,                        \
                           DisableStream, ApiDisableStreamRequest,                      \
                           EnableStream, ApiEnableStreamRequest,                        \
                           GetStream, ApiGetStreamRequest,                              \
                           GetStreams, ApiGetStreamsRequest,                            \
                           UpdateStream, ApiUpdateStreamRequest, UpdateStreamRequest)
// Takes the list macro's name without arguments; the row macro is supplied where the list is
// expanded.
QUORVANE_SERVICE(StreamsAPIService, QUORVANE_STREAMS_OPERATIONS)

}  // namespace quorvane
