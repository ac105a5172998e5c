// The end of a plug-in whose host is gone: Terraform killed (SIGKILL, an
// out-of-memory kill, a closed CI job) sends no Shutdown, and nothing else
// would end the plug-in.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/server/stop_request.h"

namespace platform::server {

// Watches the process that started the plug-in. Once it is gone, the stop is
// requested; when serving has not ended two seconds later (a call waits on a
// slow server), the socket file is removed and the process ends at once.
// While it watches, a write to a standard stream whose reader is gone fails
// instead of ending the process with SIGPIPE before it has cleaned up. Made
// as early as possible, by a process that the host started (not in debug
// mode); the destructor ends the watch.
class ParentWatch {
 public:
  ParentWatch(StopRequest& stop, std::filesystem::path socket);
  ParentWatch(const ParentWatch&) = delete;
  ParentWatch& operator=(const ParentWatch&) = delete;
  ~ParentWatch();

 private:
  void Watch(StopRequest& stop);

  const pid_t parent_;
  const std::filesystem::path socket_;
  void (*old_pipe_)(int) = SIG_DFL;
  std::mutex mutex_;
  std::condition_variable ended_changed_;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace platform::server
