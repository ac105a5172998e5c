#include "platform/server/host_services.h"

#include <algorithm>
#include <atomic>

namespace platform::server {
namespace {

// A reactor of the callback API that ends once, whether the host cancels it,
// the host ends its side, or the plug-in shuts down. The registry keeps it
// alive until gRPC is done with it.
template <class Reactor>
class Stream : public Reactor, public OpenStream {
 public:
  explicit Stream(OpenStreams& streams) : streams_(streams) {}

  void Close() override { Finish(grpc::Status::OK); }
  void OnCancel() override { Finish(grpc::Status::CANCELLED); }
  void OnDone() override {
    // The last reference may go here; nothing touches the object after.
    auto self = streams_.Remove(this);
  }

 protected:
  void Finish(const grpc::Status& status) {
    if (!finished_.exchange(true)) Reactor::Finish(status);
  }

 private:
  OpenStreams& streams_;
  std::atomic<bool> finished_{false};
};

// Sends nothing: the plug-in's output goes to its own standard streams.
class StdioStream final : public Stream<grpc::ServerWriteReactor<plugin::StdioData>> {
 public:
  using Stream::Stream;
  void Start() {}
};

// Reads and drops what the host sends until it ends its side.
class BrokerStream final : public Stream<grpc::ServerBidiReactor<plugin::ConnInfo, plugin::ConnInfo>> {
 public:
  using Stream::Stream;
  void Start() { StartRead(&incoming_); }
  void OnReadDone(bool ok) override {
    if (ok) {
      StartRead(&incoming_);
    } else {
      Finish(grpc::Status::OK);
    }
  }

 private:
  plugin::ConnInfo incoming_;
};

// gRPC holds on to the returned reactor until its OnDone; reactions to a
// Close that comes before the handler returns wait until then.
template <class T>
T* Open(OpenStreams& streams) {
  auto stream = std::make_shared<T>(streams);
  stream->Start();
  streams.Add(stream);
  return stream.get();
}

}  // namespace

void StopRequest::Request() {
  {
    const std::lock_guard lock(mutex_);
    requested_ = true;
  }
  changed_.notify_all();
}

void StopRequest::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return requested_; });
}

void OpenStreams::Add(const std::shared_ptr<OpenStream>& stream) {
  bool closed = false;
  {
    const std::lock_guard lock(mutex_);
    open_.push_back(stream);
    closed = closed_;
  }
  if (closed) stream->Close();
}

std::shared_ptr<OpenStream> OpenStreams::Remove(const OpenStream* stream) {
  const std::lock_guard lock(mutex_);
  auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& s) { return s.get() == stream; });
  if (it == open_.end()) return nullptr;
  auto held = std::move(*it);
  open_.erase(it);
  return held;
}

void OpenStreams::CloseAll() {
  std::vector<std::shared_ptr<OpenStream>> open;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    open = open_;
  }
  // Closing may finish a stream at once; the copies keep each one alive.
  for (const auto& stream : open) stream->Close();
}

grpc::Status ControllerService::Shutdown(grpc::ServerContext*, const plugin::Empty*, plugin::Empty*) {
  stop_.Request();
  return grpc::Status::OK;
}

grpc::ServerWriteReactor<plugin::StdioData>* StdioService::StreamStdio(grpc::CallbackServerContext*,
                                                                       const google::protobuf::Empty*) {
  return Open<StdioStream>(streams_);
}

grpc::ServerBidiReactor<plugin::ConnInfo, plugin::ConnInfo>* BrokerService::StartStream(
    grpc::CallbackServerContext*) {
  return Open<BrokerStream>(streams_);
}

}  // namespace platform::server
