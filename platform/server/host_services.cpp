#include "platform/server/host_services.h"

#include <grpc/support/time.h>
#include <grpcpp/alarm.h>

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/proto/grpc_broker.grpc.pb.h"
#include "platform/proto/grpc_controller.grpc.pb.h"
#include "platform/proto/grpc_stdio.grpc.pb.h"
#include "platform/proto/health.grpc.pb.h"

namespace platform::server {
namespace {

// How long CloseStreams, and Shutdown's answer, wait for the ends of the
// open streams to go out.
constexpr auto kCloseWait = std::chrono::seconds(1);

}  // namespace

// Everything below runs on the queue's thread, except where a member says
// otherwise: the calls need no lock.
struct HostServices::State {
  // What a tag that comes back from the queue stands for: a call's own
  // events first, then work that another thread hands to the queue's.
  enum class Event { Arrived, Read, Finished, Done, Timer, Posted };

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
              AcceptNext();
              Began();
              if (state_.close_requested_) Close();
            }
          }
          break;
        case Event::Read:
          if (!state_.stopping_) Read(ok);
          break;
        case Event::Done: done_ = true; break;
        case Event::Finished:
          if (awaited_) state_.StreamClosed();
          Sent();
          break;
        case Event::Timer: Timer(ok); break;
        case Event::Posted: break;
      }
      if (pending_ == 0) state_.calls_.erase(this);
    }

    // Ends an open stream with an OK status; a no-op for a call still to
    // come and one that has ended. True when it started the stream's end;
    // CloseStreams waits for an `awaited` end to go out.
    bool Close(bool awaited = false) {
      if (!began_ || finished_ || done_ || state_.stopping_) return false;
      finished_ = true;
      awaited_ = awaited;
      Finish(Expect(Event::Finished));
      return true;
    }

   protected:
    // Waits for the next call of the same method.
    virtual void AcceptNext() = 0;
    // The call has begun; a stream stays open until closed or cancelled.
    virtual void Began() = 0;
    virtual void Read(bool /*ok*/) {}
    virtual void Finish(void* tag) = 0;
    // The call's end has gone out, or the call has gone.
    virtual void Sent() {}
    // The call's alarm has fired (ok) or was cancelled.
    virtual void Timer(bool /*ok*/) {}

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
    std::array<Tag, static_cast<std::size_t>(Event::Posted)> tags_{};
    int pending_ = 0;
    bool began_ = false;
    bool awaited_ = false;
    bool finished_ = false;
    bool done_ = false;
  };

  // A call of the method that Self serves.
  template <class Self>
  class CallOf : public Call {
    // Only Self derives from it.
    friend Self;
    explicit CallOf(State& state) : Call(state) {}

    void AcceptNext() final { state_.Accept<Self>(); }
  };

  // grpc.health.v1.Health/Check: the plug-in serves once it takes calls.
  class HealthCheck final : public CallOf<HealthCheck> {
   public:
    explicit HealthCheck(State& state) : CallOf(state) {
      state.health_.RequestCheck(&context_, &request_, &responder_, state.queue_.get(), state.queue_.get(), Arrival());
    }

   private:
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
  class Stdio final : public CallOf<Stdio> {
   public:
    explicit Stdio(State& state) : CallOf(state) {
      state.stdio_.RequestStreamStdio(&context_, &request_, &writer_, state.queue_.get(), state.queue_.get(),
                                      Arrival());
    }

   private:
    void Began() override {}
    void Finish(void* tag) override { writer_.Finish(grpc::Status::OK, tag); }

    google::protobuf::Empty request_;
    grpc::ServerAsyncWriter<plugin::StdioData> writer_{&context_};
  };

  // plugin.GRPCBroker/StartStream: reads and drops what the host sends until
  // the host ends its side.
  class Broker final : public CallOf<Broker> {
   public:
    explicit Broker(State& state) : CallOf(state) {
      state.broker_.RequestStartStream(&context_, &stream_, state.queue_.get(), state.queue_.get(), Arrival());
    }

   private:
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

  // plugin.GRPCController/Shutdown: answered once the open streams' ends
  // have gone out, or after kCloseWait; the stop is requested once the
  // answer has gone out.
  class Shutdown final : public CallOf<Shutdown> {
   public:
    explicit Shutdown(State& state) : CallOf(state) {
      state.controller_.RequestShutdown(&context_, &request_, &responder_, state.queue_.get(), state.queue_.get(),
                                        Arrival());
    }

    // Once: the streams have ended, or the wait is over.
    void Answer() {
      if (answered_ || state_.stopping_) return;
      answered_ = true;
      std::erase(state_.answering_, this);
      alarm_.Cancel();
      responder_.Finish(plugin::Empty(), grpc::Status::OK, Expect(Event::Finished));
    }

   private:
    void Began() override {
      MarkFinished();  // not a stream: CloseStreams leaves it alone
      alarm_.Set(state_.queue_.get(), std::chrono::system_clock::now() + kCloseWait, Expect(Event::Timer));
      state_.AnswerOnceClosed(*this);
    }
    void Finish(void*) override {}
    void Timer(bool ok) override {
      if (ok) Answer();
    }
    void Sent() override { state_.stop_request_.Request(StopRequest::Source::Host); }

    plugin::Empty request_;
    grpc::ServerAsyncResponseWriter<plugin::Empty> responder_{&context_};
    grpc::Alarm alarm_;
    bool answered_ = false;
  };

  // Work that another thread hands to the queue's thread, once.
  class Posted final : public Target {
   public:
    explicit Posted(std::function<void()> work) : work_(std::move(work)) {}
    void Post(grpc::CompletionQueue* queue) { alarm_.Set(queue, gpr_now(GPR_CLOCK_MONOTONIC), &tag_); }
    void Complete(Event, bool) override { work_(); }

   private:
    std::function<void()> work_;
    Tag tag_{this, Event::Posted};
    grpc::Alarm alarm_;
  };

  // Ends the open streams when CloseStreams or Shutdown asks; CloseStreams
  // returns, and Shutdown answers, once their ends have gone out.
  void CloseOpenStreams() {
    for (auto& [key, call] : calls_) {
      if (call->Close(/*awaited=*/true)) ++closing_;
    }
    if (closing_ == 0) Closed();
  }
  // A stream that CloseOpenStreams ended has ended.
  void StreamClosed() {
    if (--closing_ == 0) Closed();
  }
  void Closed() {
    streams_closed_ = true;
    closed_.set_value();
    for (Shutdown* s : std::vector<Shutdown*>(answering_)) s->Answer();
  }
  // Closes the open streams, unless CloseStreams has already asked for it,
  // and answers once they have ended.
  void AnswerOnceClosed(Shutdown& call) {
    if (!close_requested_.exchange(true)) CloseOpenStreams();
    if (streams_closed_) {
      call.Answer();
    } else {
      answering_.push_back(&call);
    }
  }
  // Shuts the queue down from its own thread, so that no operation starts
  // on it afterwards.
  void StopQueue() {
    stopping_ = true;
    queue_->Shutdown();
  }

  State(grpc::ServerBuilder& builder, StopRequest& stop) : stop_request_(stop), queue_(builder.AddCompletionQueue()) {
    builder.RegisterService(&health_);
    builder.RegisterService(&stdio_);
    builder.RegisterService(&broker_);
    builder.RegisterService(&controller_);
  }

  // Waits for the next call of T's method. Owned here until it ends.
  template <class T>
  void Accept() {
    auto call = std::make_unique<T>(*this);
    const Call* key = call.get();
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
  plugin::GRPCController::AsyncService controller_;
  StopRequest& stop_request_;
  std::unique_ptr<grpc::ServerCompletionQueue> queue_;
  std::unordered_map<const Call*, std::unique_ptr<Call>> calls_;
  // Set by CloseStreams on another thread; a stream that begins later is
  // closed at once.
  std::atomic<bool> close_requested_{false};
  // The ends that CloseOpenStreams started and that have not gone out.
  int closing_ = 0;
  bool streams_closed_ = false;
  // Shutdown calls waiting for the streams' ends.
  std::vector<Shutdown*> answering_;
  std::promise<void> closed_;
  const std::shared_future<void> closed_future_ = closed_.get_future().share();
  Posted close_{[this] { CloseOpenStreams(); }};
  // Set on the queue's thread as it shuts the queue down.
  bool stopping_ = false;
  Posted stop_{[this] { StopQueue(); }};
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopped_{false};
};

HostServices::HostServices(grpc::ServerBuilder& builder, StopRequest& stop)
    : state_(std::make_unique<State>(builder, stop)) {}

HostServices::~HostServices() { Stop(); }

void HostServices::Start() {
  // Before the thread starts, nothing else touches the calls.
  state_->Accept<State::HealthCheck>();
  state_->Accept<State::Stdio>();
  state_->Accept<State::Broker>();
  state_->Accept<State::Shutdown>();
  state_->thread_ = std::thread([state = state_.get()] { state->Run(); });
  state_->running_ = true;
}

void HostServices::CloseStreams() {
  if (state_->stopped_) return;
  if (!state_->close_requested_.exchange(true)) {
    state_->close_.Post(state_->queue_.get());
  }
  // A host that reads nothing more cannot hold up the shutdown.
  if (state_->running_) state_->closed_future_.wait_for(kCloseWait);
}

void HostServices::Stop() {
  if (state_->stopped_.exchange(true)) return;
  if (state_->running_) {
    state_->stop_.Post(state_->queue_.get());
    state_->thread_.join();
  } else {
    // Never started: nothing was asked of the queue.
    state_->queue_->Shutdown();
    state_->Run();
  }
}

}  // namespace platform::server
