#include "platform/server/stop_request.h"

namespace platform::server {

void StopRequest::Request(Source source) {
  {
    const std::lock_guard lock(mutex_);
    if (!source_) source_ = source;
  }
  changed_.notify_all();
}

StopRequest::Source StopRequest::Wait() {
  std::unique_lock lock(mutex_);
  while (!source_) changed_.wait(lock);
  return *source_;
}

}  // namespace platform::server
