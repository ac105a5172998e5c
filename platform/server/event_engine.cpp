#include "platform/server/event_engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace platform::server {
namespace {

using grpc_event_engine::experimental::EndpointConfig;
using grpc_event_engine::experimental::EventEngine;
using grpc_event_engine::experimental::MemoryAllocator;
using grpc_event_engine::experimental::MemoryAllocatorFactory;

constexpr const char* kNotHere = "the plug-in's event engine does no networking";

using Task = absl::AnyInvocable<void()>;
using Clock = std::chrono::steady_clock;

// The queues that the engine's threads share. The threads hold it too, so
// that it outlives an engine released by one of its own tasks.
class Queues {
 public:
  // Wakes a worker under the lock: once it is released, the task may run
  // and release the last reference to the queues.
  void Post(Task task) {
    const std::lock_guard lock(mutex_);
    ready_.push_back(std::move(task));
    ready_changed_.notify_one();
  }

  EventEngine::TaskHandle Schedule(EventEngine::Duration when, Task task) {
    const auto due = Clock::now() + std::max(when, EventEngine::Duration::zero());
    const std::lock_guard lock(mutex_);  // held while waking, as in Post
    const std::uint64_t id = next_timer_++;
    timers_.emplace(id, Timer{due, std::move(task)});
    due_.emplace(due, id);
    if (due_.begin()->second == id) timers_changed_.notify_one();
    return {{static_cast<std::intptr_t>(id), 0}};
  }

  // True when the timer had not come due yet; its task never runs.
  bool Cancel(EventEngine::TaskHandle handle) {
    Task cancelled;  // destroyed after the lock is released
    const std::lock_guard lock(mutex_);
    const auto it = timers_.find(static_cast<std::uint64_t>(handle.keys[0]));
    if (it == timers_.end()) return false;
    due_.erase({it->second.due, it->first});
    cancelled = std::move(it->second.task);
    timers_.erase(it);
    return true;
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_changed_.notify_all();
    timers_changed_.notify_all();
  }

  // A worker: runs the ready tasks in their order until the engine stops.
  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      ready_changed_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
      if (stopping_) return;
      Task task = std::move(ready_.front());
      ready_.pop_front();
      lock.unlock();
      task();
      task = nullptr;  // what the task holds goes before the next one runs
      lock.lock();
    }
  }

  // The timer keeper: hands each timer that comes due to the workers.
  void KeepTimers() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (due_.empty()) {
        timers_changed_.wait(lock);
        continue;
      }
      const auto [due, id] = *due_.begin();
      if (Clock::now() < due) {
        timers_changed_.wait_until(lock, due);
        continue;
      }
      due_.erase(due_.begin());
      const auto it = timers_.find(id);
      ready_.push_back(std::move(it->second.task));
      timers_.erase(it);
      ready_changed_.notify_one();
    }
  }

 private:
  struct Timer {
    Clock::time_point due;
    Task task;
  };

  std::mutex mutex_;
  std::condition_variable ready_changed_;
  std::condition_variable timers_changed_;
  std::deque<Task> ready_;
  std::map<std::uint64_t, Timer> timers_;
  std::set<std::pair<Clock::time_point, std::uint64_t>> due_;
  std::uint64_t next_timer_ = 1;
  bool stopping_ = false;
};

// Answers a callback, later and once, with the refusal.
template <class Callback>
void Refuse(Queues& queues, Callback callback) {
  queues.Post([callback = std::move(callback)]() mutable { callback(absl::UnimplementedError(kNotHere)); });
}

// Answers every lookup with the refusal.
class NoResolver final : public EventEngine::DNSResolver {
 public:
  explicit NoResolver(std::shared_ptr<Queues> queues) : queues_(std::move(queues)) {}
  LookupTaskHandle LookupHostname(LookupHostnameCallback on_resolve, absl::string_view, absl::string_view,
                                  EventEngine::Duration) override {
    Refuse(*queues_, std::move(on_resolve));
    return {{0, 0}};
  }
  LookupTaskHandle LookupSRV(LookupSRVCallback on_resolve, absl::string_view, EventEngine::Duration) override {
    Refuse(*queues_, std::move(on_resolve));
    return {{0, 0}};
  }
  LookupTaskHandle LookupTXT(LookupTXTCallback on_resolve, absl::string_view, EventEngine::Duration) override {
    Refuse(*queues_, std::move(on_resolve));
    return {{0, 0}};
  }
  bool CancelLookup(LookupTaskHandle) override { return false; }

 private:
  std::shared_ptr<Queues> queues_;
};

class SmallEventEngine final : public EventEngine {
 public:
  explicit SmallEventEngine(int workers) {
    threads_.emplace_back([queues = queues_] { queues->KeepTimers(); });
    for (int i = 0; i < std::max(workers, 1); ++i) threads_.emplace_back([queues = queues_] { queues->Work(); });
  }
  SmallEventEngine(const SmallEventEngine&) = delete;
  SmallEventEngine& operator=(const SmallEventEngine&) = delete;

  // Tasks that have not run by now are dropped with the queues.
  ~SmallEventEngine() override {
    queues_->Stop();
    for (auto& thread : threads_) {
      if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();  // released by its own task: it ends after it
      } else {
        thread.join();
      }
    }
  }

  bool IsWorkerThread() override {
    const auto self = std::this_thread::get_id();
    return std::any_of(threads_.begin(), threads_.end(), [&](const std::thread& t) { return t.get_id() == self; });
  }

  void Run(Closure* closure) override {
    queues_->Post([closure] { closure->Run(); });
  }
  void Run(Task closure) override { queues_->Post(std::move(closure)); }
  TaskHandle RunAfter(Duration when, Closure* closure) override {
    return queues_->Schedule(when, [closure] { closure->Run(); });
  }
  TaskHandle RunAfter(Duration when, Task closure) override { return queues_->Schedule(when, std::move(closure)); }
  bool Cancel(TaskHandle handle) override { return queues_->Cancel(handle); }

  absl::StatusOr<std::unique_ptr<Listener>> CreateListener(Listener::AcceptCallback,
                                                           absl::AnyInvocable<void(absl::Status)>,
                                                           const EndpointConfig&,
                                                           std::unique_ptr<MemoryAllocatorFactory>) override {
    return absl::UnimplementedError(kNotHere);
  }
  ConnectionHandle Connect(OnConnectCallback on_connect, const ResolvedAddress&, const EndpointConfig&, MemoryAllocator,
                           Duration) override {
    Refuse(*queues_, std::move(on_connect));
    return {{0, 0}};
  }
  bool CancelConnect(ConnectionHandle) override { return false; }
  std::unique_ptr<DNSResolver> GetDNSResolver(const DNSResolver::ResolverOptions&) override {
    return std::make_unique<NoResolver>(queues_);
  }

 private:
  std::shared_ptr<Queues> queues_ = std::make_shared<Queues>();
  std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<EventEngine> NewSmallEventEngine(int workers) { return std::make_unique<SmallEventEngine>(workers); }

}  // namespace platform::server
