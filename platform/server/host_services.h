// The services that the plug-in host uses besides the provider service: the
// controller that ends the plug-in, and the standard-stream and broker
// streams, which the host keeps open and which stay idle here.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/proto/grpc_broker.grpc.pb.h"
#include "platform/proto/grpc_controller.grpc.pb.h"
#include "platform/proto/grpc_stdio.grpc.pb.h"

namespace platform::server {

// A one-way switch that the main thread waits on.
class StopRequest {
 public:
  void Request();
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false;
};

// A long-lived stream that can be ended from outside.
class OpenStream {
 public:
  virtual ~OpenStream() = default;
  virtual void Close() = 0;
};

// The open streams of the host services. Close ends every open stream and
// every stream opened later, so that the server's shutdown has none to wait
// for.
class OpenStreams {
 public:
  void Add(const std::shared_ptr<OpenStream>& stream);
  // Gives up the registry's hold on a finished stream.
  std::shared_ptr<OpenStream> Remove(const OpenStream* stream);
  void CloseAll();

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<OpenStream>> open_;
  bool closed_ = false;
};

class ControllerService final : public plugin::GRPCController::Service {
 public:
  explicit ControllerService(StopRequest& stop) : stop_(stop) {}
  grpc::Status Shutdown(grpc::ServerContext*, const plugin::Empty*, plugin::Empty*) override;

 private:
  StopRequest& stop_;
};

class StdioService final : public plugin::GRPCStdio::CallbackService {
 public:
  explicit StdioService(OpenStreams& streams) : streams_(streams) {}
  grpc::ServerWriteReactor<plugin::StdioData>* StreamStdio(grpc::CallbackServerContext*,
                                                           const google::protobuf::Empty*) override;

 private:
  OpenStreams& streams_;
};

class BrokerService final : public plugin::GRPCBroker::CallbackService {
 public:
  explicit BrokerService(OpenStreams& streams) : streams_(streams) {}
  grpc::ServerBidiReactor<plugin::ConnInfo, plugin::ConnInfo>* StartStream(grpc::CallbackServerContext*) override;

 private:
  OpenStreams& streams_;
};

}  // namespace platform::server
