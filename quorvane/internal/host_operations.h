// The seven operations that a host area offers, as entries of its service's
// list: create, delete, disable, enable, get one, list and update, from the
// area's path, its id placeholder's name, the host record, the error record
// of a 400 reply to enable and disable, and each operation's name and
// builder class, in that order, with the create and update bodies after
// their builders:
//
//   #define QUORVANE_STREAMS_OPERATIONS(X)
//     QUORVANE_HOST_OPERATIONS(X, "/nginx/streams", "streamID", GetStreams200ResponseInner,
//                              CreateCertificate400Response,
//                              CreateStream, ApiCreateStreamRequest, CreateStreamRequest,
//                              DeleteStream, ApiDeleteStreamRequest,
//                              DisableStream, ApiDisableStreamRequest,
//                              EnableStream, ApiEnableStreamRequest,
//                              GetStream, ApiGetStreamRequest,
//                              GetStreams, ApiGetStreamsRequest,
//                              UpdateStream, ApiUpdateStreamRequest, UpdateStreamRequest)
//
// Get one and list take `expand`.
#pragma once

#include <cstdint>

#include "quorvane/internal/operation.h"

#define QUORVANE_HOST_OPERATIONS(X, Path, Param, Record, ErrorRecord, CreateOp, CreateClass, CreateBody, DeleteOp,     \
                                 DeleteClass, DisableOp, DisableClass, EnableOp, EnableClass, GetOp, GetClass, ListOp, \
                                 ListClass, UpdateOp, UpdateClass, UpdateBody)                                         \
  X(CreateOp, CreateClass, One<Record>(), Post(Path), CreateBody)                                                      \
  X(DeleteOp, DeleteClass, bool(std::int64_t), Delete(Path "/{" Param "}"))                                            \
  X(DisableOp, DisableClass, bool(std::int64_t), Post(Path "/{" Param "}/disable").WithErrorRecord<ErrorRecord>())     \
  X(EnableOp, EnableClass, bool(std::int64_t), Post(Path "/{" Param "}/enable").WithErrorRecord<ErrorRecord>())        \
  X(GetOp, GetClass, One<Record>(std::int64_t), Get(Path "/{" Param "}").WithExpand())                                 \
  X(ListOp, ListClass, All<Record>(), Get(Path).WithExpand())                                                          \
  X(UpdateOp, UpdateClass, One<Record>(std::int64_t), Put(Path "/{" Param "}"), UpdateBody)
