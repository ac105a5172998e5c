#include "platform/server/host_services.h"

#include <grpc/support/time.h>
#include <grpcpp/alarm.h>

#include <array>
#include <atomic>
#include <future>
#include <thread>
#include <unordered_map>

#include "platform/proto/grpc_broker.grpc.pb.h"
#include "platform/proto/grpc_stdio.grpc.pb.h"
#include "platform/proto/health.grpc.pb.h"

namespace platform::server {
namespace {

// How long CloseStreams waits for the ends of the open streams to go out.
constexpr auto kCloseWait = std::chrono::seconds(1);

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

grpc::Status ControllerService::Shutdown(grpc::ServerContext*, const plugin::Empty*, plugin::Empty*) {
  // The host closes its connection as soon as this answer comes: the
  // streams' ends go out first.
  host_.CloseStreams();
  stop_.Request();
  return grpc::Status::OK;
}

// Everything below runs on the queue's thread, except where a member says
// otherwise: the calls need no lock.
struct HostServices::State {
  // What a tag that comes back from the queue stands for.
  enum class Event { Arrived, Read, Finished, Done, Close, Stop };

  class Target {
   public:
    virtual ~Target() = default;
    virtual void Complete(Event event, bool ok) = 0;
  };
  struct Tag {
    Target* target;
    Event event;
  };

  // One call of a host service. Each operation started on it holds one of
  // its tags; the call is freed when the last of them has come back. The
  // queue returns the tag of AsyncNotifyWhenDone only for a call that began.
  class Call : public Target {
   public:
    enum class Method { HealthCheck, Stdio, Broker };

    explicit Call(State& state) : state_(state) {}

    void Complete(Event event, bool ok) final {
      --pending_;
      switch (event) {
        case Event::Arrived:
          // Not ok: the server is shutting down and takes no more calls.
          // Once the queue is stopping, a call that came before only waits
          // for its end.
          if (ok) {
            ++pending_;  // the tag of AsyncNotifyWhenDone
            began_ = true;
            if (!state_.stopping_) {
              state_.Accept(Serves());
              Began();
              if (state_.close_requested_) Close();
            }
          }
          break;
        case Event::Read:
          if (!state_.stopping_) Read(ok);
          break;
        case Event::Done:
          done_ = true;
          break;
        case Event::Finished:
          if (closed_by_closer_) state_.StreamClosed();
          break;
        case Event::Close:
        case Event::Stop:
          break;
      }
      if (pending_ == 0) state_.calls_.erase(this);
    }

    // Ends an open stream with an OK status; a no-op for a call still to
    // come and one that has ended. True when it started the stream's end.
    bool Close() {
      if (!began_ || finished_ || done_ || state_.stopping_) return false;
      finished_ = true;
      Finish(Expect(Event::Finished));
      return true;
    }
    // The Closer waits for the end that Close started.
    void CountedByCloser() { closed_by_closer_ = true; }

   protected:
    virtual Method Serves() const = 0;
    // The call has begun; a stream stays open until closed or cancelled.
    virtual void Began() = 0;
    virtual void Read(bool /*ok*/) {}
    virtual void Finish(void* tag) = 0;

    // Hands out the tag of an operation about to start.
    void* Expect(Event event) {
      ++pending_;
      auto& tag = tags_[static_cast<std::size_t>(event)];
      tag = Tag{this, event};
      return &tag;
    }
    // The first tag, held until the call arrives; the context is watched
    // from then on.
    void* Arrival() {
      auto& done = tags_[static_cast<std::size_t>(Event::Done)];
      done = Tag{this, Event::Done};
      context_.AsyncNotifyWhenDone(&done);
      return Expect(Event::Arrived);
    }
    bool Finished() const { return finished_; }
    void MarkFinished() { finished_ = true; }

    State& state_;
    grpc::ServerContext context_;

   private:
    std::array<Tag, 5> tags_{};
    int pending_ = 0;
    bool began_ = false;
    bool closed_by_closer_ = false;
    bool finished_ = false;
    bool done_ = false;

  };

  // grpc.health.v1.Health/Check: the plug-in serves once it takes calls.
  class HealthCheck final : public Call {
   public:
    explicit HealthCheck(State& state) : Call(state) {
      state.health_.RequestCheck(&context_, &request_, &responder_, state.queue_.get(), state.queue_.get(), Arrival());
    }

   private:
    Method Serves() const override { return Method::HealthCheck; }
    void Began() override {
      MarkFinished();
      if (request_.service().empty() || request_.service() == "plugin") {
        grpc::health::v1::HealthCheckResponse response;
        response.set_status(grpc::health::v1::HealthCheckResponse::SERVING);
        responder_.Finish(response, grpc::Status::OK, Expect(Event::Finished));
      } else {
        responder_.FinishWithError(grpc::Status(grpc::StatusCode::NOT_FOUND, "service name unknown"),
                                   Expect(Event::Finished));
      }
    }
    // Answered as it begins; never open.
    void Finish(void*) override {}

    grpc::health::v1::HealthCheckRequest request_;
    grpc::ServerAsyncResponseWriter<grpc::health::v1::HealthCheckResponse> responder_{&context_};
  };

  // plugin.GRPCStdio/StreamStdio: sends nothing; the plug-in's output goes
  // to its own standard streams.
  class Stdio final : public Call {
   public:
    explicit Stdio(State& state) : Call(state) {
      state.stdio_.RequestStreamStdio(&context_, &request_, &writer_, state.queue_.get(), state.queue_.get(),
                                      Arrival());
    }

   private:
    Method Serves() const override { return Method::Stdio; }
    void Began() override {}
    void Finish(void* tag) override { writer_.Finish(grpc::Status::OK, tag); }

    google::protobuf::Empty request_;
    grpc::ServerAsyncWriter<plugin::StdioData> writer_{&context_};
  };

  // plugin.GRPCBroker/StartStream: reads and drops what the host sends until
  // the host ends its side.
  class Broker final : public Call {
   public:
    explicit Broker(State& state) : Call(state) {
      state.broker_.RequestStartStream(&context_, &stream_, state.queue_.get(), state.queue_.get(), Arrival());
    }

   private:
    Method Serves() const override { return Method::Broker; }
    void Began() override { stream_.Read(&incoming_, Expect(Event::Read)); }
    void Read(bool ok) override {
      // A Finish with this read pending ends it, not ok.
      if (Finished()) return;
      if (ok) {
        stream_.Read(&incoming_, Expect(Event::Read));
      } else {
        Close();
      }
    }
    void Finish(void* tag) override { stream_.Finish(grpc::Status::OK, tag); }

    plugin::ConnInfo incoming_;
    grpc::ServerAsyncReaderWriter<plugin::ConnInfo, plugin::ConnInfo> stream_{&context_};
  };

  // Closes the open streams on the queue's thread when CloseStreams asks;
  // CloseStreams returns once their ends have gone out.
  class Closer final : public Target {
   public:
    explicit Closer(State& state) : state_(state) {}
    void Complete(Event, bool) override {
      for (auto& [key, call] : state_.calls_) {
        if (call->Close()) {
          call->CountedByCloser();
          ++state_.closing_;
        }
      }
      state_.StreamClosed(0);
    }

   private:
    State& state_;
  };

  // Shuts the queue down from its own thread, so that no operation starts
  // on it afterwards.
  class Stopper final : public Target {
   public:
    explicit Stopper(State& state) : state_(state) {}
    void Complete(Event, bool) override {
      state_.stopping_ = true;
      state_.queue_->Shutdown();
    }

   private:
    State& state_;
  };

  // A stream that the Closer ended has ended; the last one lets
  // CloseStreams return.
  void StreamClosed(int ended = 1) {
    closing_ -= ended;
    if (closing_ == 0) closed_.set_value();
  }

  explicit State(grpc::ServerBuilder& builder) : queue_(builder.AddCompletionQueue()) {
    builder.RegisterService(&health_);
    builder.RegisterService(&stdio_);
    builder.RegisterService(&broker_);
  }

  // Waits for the next call of the method. Owned here until it ends.
  void Accept(Call::Method method) {
    std::unique_ptr<Call> call;
    switch (method) {
      case Call::Method::HealthCheck:
        call = std::make_unique<HealthCheck>(*this);
        break;
      case Call::Method::Stdio:
        call = std::make_unique<Stdio>(*this);
        break;
      case Call::Method::Broker:
        call = std::make_unique<Broker>(*this);
        break;
    }
    Call* key = call.get();
    calls_.emplace(key, std::move(call));
  }

  void Run() {
    void* tag = nullptr;
    bool ok = false;
    while (queue_->Next(&tag, &ok)) {
      const auto* t = static_cast<Tag*>(tag);
      t->target->Complete(t->event, ok);
    }
  }

  grpc::health::v1::Health::AsyncService health_;
  plugin::GRPCStdio::AsyncService stdio_;
  plugin::GRPCBroker::AsyncService broker_;
  std::unique_ptr<grpc::ServerCompletionQueue> queue_;
  std::unordered_map<const Call*, std::unique_ptr<Call>> calls_;
  // Set by CloseStreams on another thread; a stream that begins later is
  // closed at once.
  std::atomic<bool> close_requested_{false};
  // The Closer's ends still to go out.
  int closing_ = 0;
  std::promise<void> closed_;
  const std::shared_future<void> closed_future_ = closed_.get_future().share();
  Closer closer_{*this};
  Tag close_tag_{&closer_, Event::Close};
  grpc::Alarm close_alarm_;
  // Set on the queue's thread as it shuts the queue down.
  bool stopping_ = false;
  Stopper stopper_{*this};
  Tag stop_tag_{&stopper_, Event::Stop};
  grpc::Alarm stop_alarm_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopped_{false};
};

HostServices::HostServices(grpc::ServerBuilder& builder) : state_(std::make_unique<State>(builder)) {}

HostServices::~HostServices() { Stop(); }

void HostServices::Start() {
  // Before the thread starts, nothing else touches the calls.
  state_->Accept(State::Call::Method::HealthCheck);
  state_->Accept(State::Call::Method::Stdio);
  state_->Accept(State::Call::Method::Broker);
  state_->thread_ = std::thread([state = state_.get()] { state->Run(); });
  state_->running_ = true;
}

void HostServices::CloseStreams() {
  if (state_->stopped_) return;
  if (!state_->close_requested_.exchange(true)) {
    state_->close_alarm_.Set(state_->queue_.get(), gpr_now(GPR_CLOCK_MONOTONIC), &state_->close_tag_);
  }
  // A host that reads nothing more cannot hold up the shutdown.
  if (state_->running_) state_->closed_future_.wait_for(kCloseWait);
}

void HostServices::Stop() {
  if (state_->stopped_.exchange(true)) return;
  if (state_->running_) {
    state_->stop_alarm_.Set(state_->queue_.get(), gpr_now(GPR_CLOCK_MONOTONIC), &state_->stop_tag_);
    state_->thread_.join();
  } else {
    // Never started: nothing was asked of the queue.
    state_->queue_->Shutdown();
    state_->Run();
  }
}

}  // namespace platform::server
