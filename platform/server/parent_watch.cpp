#include "platform/server/parent_watch.h"

#include <unistd.h>

#include <chrono>

namespace platform::server {

namespace {

// How often the parent is looked at, and how long serving may take to end
// after it is gone.
constexpr auto kInterval = std::chrono::milliseconds(500);
constexpr auto kGrace = std::chrono::seconds(2);

}  // namespace

ParentWatch::ParentWatch(StopRequest& stop, std::filesystem::path socket)
    : parent_(::getppid()), socket_(std::move(socket)), old_pipe_(std::signal(SIGPIPE, SIG_IGN)) {
  thread_ = std::thread([this, &stop] { Watch(stop); });
}

ParentWatch::~ParentWatch() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  ended_changed_.notify_all();
  thread_.join();
  std::signal(SIGPIPE, old_pipe_);
}

// The parent is watched through getppid(). PR_SET_PDEATHSIG would fire when
// the thread that started the plug-in ends, and Terraform, a Go program, ends
// threads while it runs; a pidfd needs Linux 5.3 and a system call that
// container filters may refuse. A process whose parent is gone is adopted for
// good (by init or a subreaper), so getppid() then differs from the parent
// seen at the start, and never returns to it.
void ParentWatch::Watch(StopRequest& stop) {
  std::unique_lock lock(mutex_);
  const auto ended = [this] { return ended_; };
  while (!ended_changed_.wait_for(lock, kInterval, ended)) {
    if (::getppid() == parent_) continue;
    stop.Request();
    if (ended_changed_.wait_for(lock, kGrace, ended)) return;
    std::error_code ec;
    std::filesystem::remove(socket_, ec);
    ::_exit(1);
  }
}

}  // namespace platform::server
