// The services that the plug-in host uses besides the provider service: the
// controller that ends the plug-in, the health check, and the standard-stream
// and broker streams, which the host keeps open and which stay idle here.
#pragma once

#include <grpcpp/server_builder.h>

#include <memory>

#include "platform/server/stop_request.h"

namespace platform::server {

// The health service ("plugin" and "" are serving), the standard-stream
// stream, the broker stream and the controller, served asynchronously from
// one completion queue by one thread. gRPC's callback API keeps half a thread
// per processor core for its completion queue (7 on a 15-core machine), and
// the first three, its default health service among them, would be all its
// users.
//
// plugin.GRPCController/Shutdown ends the open streams, answers, and once
// the answer has gone out requests the stop: the host closes its connection
// as soon as the answer comes, and then waits for the plug-in's exit.
//
//   HostServices host(builder, stop);    // before BuildAndStart
//   auto server = builder.BuildAndStart();
//   host.Start();
//   ...
//   host.CloseStreams();                 // as the shutdown begins
//   server->Shutdown(deadline);
//   server->Wait();
//   host.Stop();
class HostServices {
 public:
  HostServices(grpc::ServerBuilder& builder, StopRequest& stop);
  ~HostServices();
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  // Takes calls once the server has started.
  void Start();
  // Ends every open stream with an OK status, and every stream opened later,
  // so that the server's shutdown has none to wait for. Returns once the
  // ends of the open ones have gone out, or after a second.
  void CloseStreams();
  // Once the server has shut down: ends the thread. The destructor does it
  // too.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::server
