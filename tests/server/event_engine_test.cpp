// The plug-in's event engine: closures, timers and their cancellation, and
// an engine that ends while its own task runs.
#include "platform/server/event_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;
using grpc_event_engine::experimental::EventEngine;

TEST(EventEngine, RunsEveryClosureOnItsOwnThreads) {
  auto engine = platform::server::NewSmallEventEngine(2);
  EXPECT_FALSE(engine->IsWorkerThread());

  // The engine gets a bare pointer and does not own the closure, so one object can be posted 200
  // times. It has to outlive its last run.
  struct Counted final : EventEngine::Closure {
    std::atomic<int> runs{0};
    void Run() override { ++runs; }
  } closure;
  std::atomic<int> invocables{0};
  std::atomic<int> on_workers{0};
  std::promise<void> all_ran;
  constexpr int kTasks = 200;
  for (int i = 0; i < kTasks; ++i) {
    engine->Run(&closure);
    engine->Run([&] {
      if (engine->IsWorkerThread()) ++on_workers;
      // The worker count is raised before this counter, so once the 200th invocable gets here all
      // worker counts are in. The increment is atomic and gives the value 200 to one task, so the
      // promise is set once.
      if (++invocables == kTasks) all_ran.set_value();
    });
  }
  ASSERT_EQ(all_ran.get_future().wait_for(5s), std::future_status::ready);
  // The engine is declared before the closure and the counters, so at the end of the scope it
  // would go after them. Ending it here keeps them alive while the workers finish.
  engine.reset();  // joins the workers: every closure posted earlier has run or is dropped
  EXPECT_EQ(on_workers.load(), kTasks);
  // The promise waits for the invocables and not for the closure's runs, so that count has just an
  // upper bound.
  EXPECT_LE(closure.runs.load(), kTasks);
}

TEST(EventEngine, TimersRunWhenDueInTheirOrderUnlessCancelled) {
  auto engine = platform::server::NewSmallEventEngine(1);
  std::mutex mutex;
  std::vector<int> order;
  std::promise<void> last;
  const auto start = std::chrono::steady_clock::now();
  // The number is copied because the parameter is gone when the timer fires; the mutex, the vector
  // and the promise are shared by reference with the test thread.
  auto record = [&](int n) {
    return [&, n] {
      const std::lock_guard lock(mutex);
      order.push_back(n);
      if (n == 3) last.set_value();
    };
  };
  engine->RunAfter(150ms, record(3));
  const auto cancelled = engine->RunAfter(50ms, record(99));
  engine->RunAfter(100ms, record(2));
  engine->RunAfter(-5ms, record(1));  // already due: runs at once
  // The task keeps a second reference to this value, so a count of one after the cancellation
  // proves that the task was destroyed, long before its hour was up.
  const auto destroyed = std::make_shared<int>(0);
  const auto held = engine->RunAfter(1h, [destroyed] {});

  EXPECT_TRUE(engine->Cancel(cancelled));
  EXPECT_FALSE(engine->Cancel(cancelled));
  EXPECT_TRUE(engine->Cancel(held));
  EXPECT_EQ(destroyed.use_count(), 1) << "a cancelled task is released at once";

  ASSERT_EQ(last.get_future().wait_for(5s), std::future_status::ready);
  // There is a lower bound and no tight upper one, so a slow machine does not fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  const std::lock_guard lock(mutex);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EventEngine, RanTimersCannotBeCancelled) {
  auto engine = platform::server::NewSmallEventEngine(1);
  std::promise<void> ran;
  const auto handle = engine->RunAfter(0ms, [&] { ran.set_value(); });
  ASSERT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
  // The promise is set from inside the task, so this call can come before the task has returned. A
  // timer that has started already counts as run.
  EXPECT_FALSE(engine->Cancel(handle));
}

TEST(EventEngine, MayEndFromItsOwnTask) {
  std::shared_ptr<EventEngine> engine = platform::server::NewSmallEventEngine(1);
  std::promise<void> released;
  // The task is posted through a plain pointer and captures the shared pointer by reference, so it
  // adds no reference that would keep the engine alive.
  EventEngine* raw = engine.get();
  raw->Run([&engine, &released] {
    // The engine's destructor runs here on its own worker, which cannot join itself.
    engine.reset();  // the last reference goes on the engine's own thread
    released.set_value();
  });
  ASSERT_EQ(released.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_EQ(engine, nullptr);
}

TEST(EventEngine, RefusesNetworkingThroughItsCallbacks) {
  // Connect needs some configuration object; this one has no value for any key.
  struct NoConfig final : grpc_event_engine::experimental::EndpointConfig {
    absl::optional<int> GetInt(absl::string_view) const override { return absl::nullopt; }
    absl::optional<absl::string_view> GetString(absl::string_view) const override { return absl::nullopt; }
    void* GetVoidPointer(absl::string_view) const override { return nullptr; }
  };
  auto engine = platform::server::NewSmallEventEngine(1);
  // The refusal has to arrive through the callback, as an RPC library would wait for it there. The
  // promise carries the status back to the test thread.
  std::promise<absl::Status> connected;
  (void)engine->Connect(
      [&](absl::StatusOr<std::unique_ptr<EventEngine::Endpoint>> endpoint) { connected.set_value(endpoint.status()); },
      EventEngine::ResolvedAddress(), NoConfig(), {}, 1s);
  auto connect = connected.get_future();
  ASSERT_EQ(connect.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(connect.get().code(), absl::StatusCode::kUnimplemented);

  std::promise<absl::Status> resolved;
  auto resolver = engine->GetDNSResolver({});
  resolver->LookupHostname([&](const auto& addresses) { resolved.set_value(addresses.status()); }, "localhost", "80",
                           1s);
  auto lookup = resolved.get_future();
  ASSERT_EQ(lookup.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(lookup.get().code(), absl::StatusCode::kUnimplemented);
}

}  // namespace
