// A plug-in built on the platform's server with a fixed, hand-made answer to
// each call: a provider schema, and a data source "stub_process" whose one
// attribute "pid" is the plug-in's process id. CallFunction serves the tests
// of the transport: "echo" returns its first argument, "barrier" answers
// once four calls are waiting at the same time, "pause" answers its first
// argument after half a second.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/cli/flags.h"
#include "platform/cli/log_line.h"
#include "platform/server/serve.h"

namespace {

namespace pb = tfplugin6;
using platform::log::Context;

// The number of "barrier" calls that must have arrived before the waiting ones are released. A
// server that runs fewer calls at a time lets them run into the timeout.
constexpr int kBarrierSize = 4;

// {"pid": <pid>} in msgpack.
std::string PidObject() {
  // The bytes announce a map of one entry, a string of three characters, and a signed 64-bit
  // integer whose eight bytes follow.
  std::string out = "\x81\xa3pid\xd3";
  const auto pid = static_cast<std::uint64_t>(::getpid());
  // Msgpack integers are big-endian, so the highest byte goes first. A pid of 4242 is 0x1092 and
  // gives six zero bytes, then 10 and 92.
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((pid >> shift) & 0xff));
  return out;
}

// Answers from fixed data; the only state shared between calls is the barrier count, which the
// mutex guards. Methods that return an empty response report no diagnostics, so the caller sees
// them succeed.
class StubServer final : public platform::server::ProtocolServer {
 public:
  // The type name must match the key used in GetProviderSchema, since both describe the same data
  // source.
  pb::GetProviderMetadata::Response GetMetadata(const Context&, const pb::GetProviderMetadata::Request&) override {
    pb::GetProviderMetadata::Response r;
    r.add_data_sources()->set_type_name("stub_process");
    return r;
  }
  pb::GetProviderSchema::Response GetProviderSchema(const Context& ctx,
                                                    const pb::GetProviderSchema::Request&) override {
    platform::log::Info(ctx, "Serving the stub schema");
    pb::GetProviderSchema::Response r;
    auto* greeting = r.mutable_provider()->mutable_block()->add_attributes();
    greeting->set_name("greeting");
    // The protocol carries attribute types as JSON, so the inner quotes belong to the value;
    // "number" below is written the same way.
    greeting->set_type("\"string\"");
    greeting->set_optional(true);
    greeting->set_description("A text that the stub ignores.");
    // Indexing the protobuf map creates the entry for the data source, which is then filled in
    // place.
    auto* pid = (*r.mutable_data_source_schemas())["stub_process"].mutable_block()->add_attributes();
    pid->set_name("pid");
    pid->set_type("\"number\"");
    pid->set_computed(true);
    return r;
  }
  pb::ValidateProviderConfig::Response ValidateProviderConfig(const Context&,
                                                              const pb::ValidateProviderConfig::Request&) override {
    return {};
  }
  pb::ValidateResourceConfig::Response ValidateResourceConfig(const Context&,
                                                              const pb::ValidateResourceConfig::Request&) override {
    return {};
  }
  pb::ValidateDataResourceConfig::Response ValidateDataResourceConfig(
      const Context&, const pb::ValidateDataResourceConfig::Request&) override {
    return {};
  }
  pb::UpgradeResourceState::Response UpgradeResourceState(const Context&,
                                                          const pb::UpgradeResourceState::Request&) override {
    return {};
  }
  pb::ConfigureProvider::Response ConfigureProvider(const Context&, const pb::ConfigureProvider::Request&) override {
    return {};
  }
  pb::ReadResource::Response ReadResource(const Context&, const pb::ReadResource::Request&) override { return {}; }
  pb::PlanResourceChange::Response PlanResourceChange(const Context&, const pb::PlanResourceChange::Request&) override {
    return {};
  }
  pb::ApplyResourceChange::Response ApplyResourceChange(const Context&,
                                                        const pb::ApplyResourceChange::Request&) override {
    return {};
  }
  pb::ImportResourceState::Response ImportResourceState(const Context&,
                                                        const pb::ImportResourceState::Request&) override {
    return {};
  }
  pb::MoveResourceState::Response MoveResourceState(const Context&, const pb::MoveResourceState::Request&) override {
    return {};
  }
  pb::ReadDataSource::Response ReadDataSource(const Context&, const pb::ReadDataSource::Request&) override {
    pb::ReadDataSource::Response r;
    // The state is the msgpack object of PidObject, whose single key matches the "pid" attribute
    // of the schema. A test can tell from it which process answered.
    r.mutable_state()->set_msgpack(PidObject());
    return r;
  }
  pb::ValidateEphemeralResourceConfig::Response ValidateEphemeralResourceConfig(
      const Context&, const pb::ValidateEphemeralResourceConfig::Request&) override {
    return {};
  }
  pb::OpenEphemeralResource::Response OpenEphemeralResource(const Context&,
                                                            const pb::OpenEphemeralResource::Request&) override {
    return {};
  }
  pb::RenewEphemeralResource::Response RenewEphemeralResource(const Context&,
                                                              const pb::RenewEphemeralResource::Request&) override {
    return {};
  }
  pb::CloseEphemeralResource::Response CloseEphemeralResource(const Context&,
                                                              const pb::CloseEphemeralResource::Request&) override {
    return {};
  }
  pb::GetFunctions::Response GetFunctions(const Context&, const pb::GetFunctions::Request&) override { return {}; }
  // An unknown name, or "echo" or "pause" without arguments, falls through and gives a response
  // with neither result nor error.
  pb::CallFunction::Response CallFunction(const Context&, const pb::CallFunction::Request& request) override {
    pb::CallFunction::Response r;
    if ((request.name() == "echo" || request.name() == "pause") && request.arguments_size() > 0) {
      // The pause happens without holding the mutex, so other calls can go on meanwhile.
      if (request.name() == "pause") std::this_thread::sleep_for(std::chrono::milliseconds(500));
      *r.mutable_result() = request.arguments(0);
    } else if (request.name() == "barrier") {
      std::unique_lock lock(mutex_);
      // The count never goes down. Once four calls have arrived, a later "barrier" call in the
      // same process returns at once.
      ++waiting_;
      arrived_.notify_all();
      // Waiting releases the mutex, which lets the next call in to raise the count. The fourth
      // call finds the condition true and does not wait, and its notification wakes the other
      // three. The limit of ten seconds turns a missing call into an error text instead of a hang.
      if (!arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= kBarrierSize; })) {
        r.mutable_error()->set_text("the other calls did not arrive");
      }
    }
    return r;
  }
  pb::StopProvider::Response StopProvider(const Context&, const pb::StopProvider::Request&) override { return {}; }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  int waiting_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  platform::cli::FlagSet flags(argv[0]);
  // This is a reference to the flag's value, which is filled in by ParseOrExit below. A copy taken
  // here would keep the default.
  const bool& debug = flags.Bool("debug", false, "set to true to run the provider with support for debuggers");
  flags.ParseOrExit(argc, argv);
  // Serve gets a factory and not a finished server. It returns an error only when serving failed,
  // and that ends the program through Fatal.
  auto error = platform::server::Serve([] { return std::make_unique<StubServer>(); },
                                       {.address = STUB_ADDRESS, .debug = debug});
  if (error) platform::cli::Fatal(*error);
}
