// The event engine of the plug-in's gRPC server, in place of the library's
// default, which keeps one thread per processor core (2 to 32) for a server
// that here has one client.
#pragma once

#include <grpc/event_engine/event_engine.h>

#include <memory>

namespace platform::server {

// An engine whose closures run on `workers` threads and whose timers one
// more thread keeps. It runs closures and timers only: this version of gRPC
// does its networking and name resolution in its own I/O layer, and
// the engine refuses connections, listeners and resolvers.
[[nodiscard]] std::unique_ptr<grpc_event_engine::experimental::EventEngine> NewSmallEventEngine(int workers);

}  // namespace platform::server
