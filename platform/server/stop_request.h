// The request to stop serving, which the main thread of Serve waits on and
// which the host's Shutdown, a signal in debug mode or the parent watch
// makes.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

namespace platform::server {

// A one-way switch that the main thread waits on.
class StopRequest {
 public:
  // The host's Shutdown, once its answer has gone out; or a signal in debug
  // mode, or the end of the process that started the plug-in.
  enum class Source { Host, Other };
  void Request(Source source = Source::Other);
  // The first request's source.
  Source Wait();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Source> source_;
};

}  // namespace platform::server
