// The seven operations that a host area offers, as entries of its service's
// list: create, delete, disable, enable, get one, list and update, from the
// area's path, its id placeholder's name, the host record and the
// operations' names, in that order:
//
//   #define QUORVANE_STREAMS_OPERATIONS(X)
//     QUORVANE_HOST_OPERATIONS(X, "/nginx/streams", "streamID", GetStreams200ResponseInner,
//                              CreateStream, DeleteStream, DisableStream, EnableStream,
//                              GetStream, GetStreams, UpdateStream)
//
// The bodies are the records named after the create and update operations
// with "Request" appended (CreateStreamRequest); enable and disable decode a
// 400 reply's body into the error model; get one and list take `expand`.
#pragma once

#include <cstdint>

#include "quorvane/internal/operation.h"

#define QUORVANE_HOST_OPERATIONS(X, Path, Param, Record, CreateOp, DeleteOp, DisableOp, EnableOp, GetOp, ListOp, \
                                 UpdateOp)                                                                        \
  X(CreateOp, One<Record>(), Post(Path), CreateOp##Request)                                                       \
  X(DeleteOp, bool(std::int64_t), Delete(Path "/{" Param "}"))                                                    \
  X(DisableOp, bool(std::int64_t), Post(Path "/{" Param "}/disable").WithErrorModel())                            \
  X(EnableOp, bool(std::int64_t), Post(Path "/{" Param "}/enable").WithErrorModel())                              \
  X(GetOp, One<Record>(std::int64_t), Get(Path "/{" Param "}").WithExpand())                                      \
  X(ListOp, All<Record>(), Get(Path).WithExpand())                                                                \
  X(UpdateOp, One<Record>(std::int64_t), Put(Path "/{" Param "}"), UpdateOp##Request)
