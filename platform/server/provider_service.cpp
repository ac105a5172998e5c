/*
 * Carries each gRPC call to the method of the protocol server that answers it. The handlers, made
 * by one macro, all pass through Call, which counts the call, gives it a random id and a logging
 * context, dumps its payloads, runs the method and logs the time taken. An exception from the
 * method becomes an error inside the response, built by Failed, so the host gets an ordinary
 * answer.
 */
#include "platform/server/provider_service.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <type_traits>

namespace platform::server {

namespace {

// Takes `auto` because Component is private to ProviderService and cannot be named here. None
// gives an empty name, which Call avoids by testing for None first.
std::string_view ComponentField(auto component) {
  using C = decltype(component);
  switch (component) {
    case C::Resource: return kResourceTypeField;
    case C::DataSource: return kDataSourceTypeField;
    case C::EphemeralResource: return kEphemeralResourceTypeField;
    case C::None: break;
  }
  return {};
}

// The text of the exception being handled.
std::string CurrentExceptionText() {
  // Rethrowing gives the handlers below a type to match. It works only inside a catch block: with
  // no exception in flight, `throw;` ends the process.
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

// The answer to a call that the provider left with an exception: the error,
// and for reads and applies the state that Terraform sent, so that Terraform
// keeps the object.
template <class Request, class Response>
Response Failed(const Request& request, std::string_view rpc, const std::string& text) {
  constexpr std::string_view kSummary = "Unexpected Provider Error";
  const std::string detail = "The provider hit an unexpected error while serving " + std::string(rpc) + ": " + text;
  Response r;
  // The response type decides at compile time where the error goes: most carry diagnostics,
  // CallFunction a message with a text, StopProvider a plain string. The second test must include
  // set_text, since a string field has a mutable_error() too.
  if constexpr (requires { r.add_diagnostics(); }) {
    auto* d = r.add_diagnostics();
    d->set_severity(tfplugin6::Diagnostic::ERROR);
    d->set_summary(std::string(kSummary));
    d->set_detail(detail);
  } else if constexpr (requires { r.mutable_error()->set_text(detail); }) {
    r.mutable_error()->set_text(std::string(kSummary) + ": " + detail);
  } else {
    r.set_error(std::string(kSummary) + ": " + detail);
  }
  // An apply answers the prior state, not the planned one, but with the planned private data.
  if constexpr (std::is_same_v<Request, tfplugin6::ApplyResourceChange::Request>) {
    *r.mutable_new_state() = request.prior_state();
    r.set_private_(request.planned_private());
  } else if constexpr (std::is_same_v<Request, tfplugin6::ReadResource::Request>) {
    *r.mutable_new_state() = request.current_state();
    r.set_private_(request.private_());
  }
  return r;
}

}  // namespace

ProviderService::ProviderService(std::unique_ptr<ProtocolServer> server, log::Context root, PayloadDump dump)
    : server_(std::move(server)), root_(std::move(root)), dump_(std::move(dump)), random_(std::random_device{}()) {}

// A random (version 4) UUID.
std::string ProviderService::NewRequestId() {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  {
    const std::lock_guard lock(random_mutex_);
    hi = random_();
    lo = random_();
  }
  // Bits 12 to 15 become the version digit: a third group of abcd turns into 4bcd.
  hi = (hi & ~0xf000ULL) | 0x4000ULL;
  // The top two bits become 10, the UUID variant, so the fourth group starts with 8, 9, a or b:
  // ffff turns into bfff, 0000 into 8000.
  lo = (lo & ~(3ULL << 62)) | (2ULL << 62);
  // 32 hex digits, 4 hyphens and the terminating null.
  std::array<char, 37> text{};
  std::snprintf(text.data(), text.size(), "%08llx-%04llx-%04llx-%04llx-%012llx",
                static_cast<unsigned long long>(hi >> 32), static_cast<unsigned long long>((hi >> 16) & 0xffff),
                static_cast<unsigned long long>(hi & 0xffff), static_cast<unsigned long long>(lo >> 48),
                static_cast<unsigned long long>(lo & 0xffffffffffffULL));
  return text.data();
}

template <class Request, class Response>
grpc::Status ProviderService::Call(std::string_view rpc, Component component, const Request& request,
                                   Response& response,
                                   Response (ProtocolServer::*method)(const log::Context&, const Request&)) {
  // Counted while served, so that the end of the process waits for it.
  struct Counted {
    std::atomic<int>& calls;
    explicit Counted(std::atomic<int>& c) : calls(c) { ++calls; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --calls; }
  } counted(calls_);
  const std::string id = NewRequestId();
  log::Context ctx = root_.WithFields({{"tf_rpc", std::string(rpc)}, {"tf_req_id", id}});
  // Requests without a type_name() drop this block at compile time, so one template serves them
  // all.
  if constexpr (requires { request.type_name(); }) {
    if (component != Component::None) ctx = ctx.WithField(std::string(ComponentField(component)), request.type_name());
  }
  ctx.Write(log::Logger::Proto, log::Level::Trace, "Received request");
  dump_.Write(ctx, rpc, id, request);

  // The steady clock is not moved by changes of the system time. The dump has been written by now,
  // so its cost is not in the logged duration.
  const auto start = std::chrono::steady_clock::now();
  try {
    response = (server_.get()->*method)(ctx, request);
  } catch (...) {
    const std::string text = CurrentExceptionText();
    ctx.Write(log::Logger::Proto, log::Level::Error, "The provider failed with an unexpected error", {{"error", text}});
    response = Failed<Request, Response>(request, rpc, text);
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  ctx.Write(log::Logger::Proto, log::Level::Trace, "Served request",
            {{"tf_req_duration_ms", static_cast<std::int64_t>(elapsed.count())}});
  // A failed provider call is answered with OK as well: gRPC delivers no response message with an
  // error status, and the diagnostics and the kept state would be lost.
  return grpc::Status::OK;
}

// Name is the method in both classes and also the text logged as tf_rpc; Message is the tfplugin6
// type that holds Request and Response.
#define PLATFORM_SERVER_RPC(Name, Message, Kind)                                                                  \
  grpc::Status ProviderService::Name(ServerContext*, const tfplugin6::Message::Request* request,                  \
                                     tfplugin6::Message::Response* response) {                                    \
    return Call(#Name, Component::Kind, *request, *response, &ProtocolServer::Name);                              \
  }

// The one RPC whose message type is named differently from its method.
PLATFORM_SERVER_RPC(GetMetadata, GetProviderMetadata, None)
PLATFORM_SERVER_RPC(GetProviderSchema, GetProviderSchema, None)
PLATFORM_SERVER_RPC(ValidateProviderConfig, ValidateProviderConfig, None)
PLATFORM_SERVER_RPC(ValidateResourceConfig, ValidateResourceConfig, Resource)
PLATFORM_SERVER_RPC(ValidateDataResourceConfig, ValidateDataResourceConfig, DataSource)
PLATFORM_SERVER_RPC(UpgradeResourceState, UpgradeResourceState, Resource)
PLATFORM_SERVER_RPC(ConfigureProvider, ConfigureProvider, None)
PLATFORM_SERVER_RPC(ReadResource, ReadResource, Resource)
PLATFORM_SERVER_RPC(PlanResourceChange, PlanResourceChange, Resource)
PLATFORM_SERVER_RPC(ApplyResourceChange, ApplyResourceChange, Resource)
PLATFORM_SERVER_RPC(ImportResourceState, ImportResourceState, Resource)
PLATFORM_SERVER_RPC(MoveResourceState, MoveResourceState, None)
PLATFORM_SERVER_RPC(ReadDataSource, ReadDataSource, DataSource)
PLATFORM_SERVER_RPC(ValidateEphemeralResourceConfig, ValidateEphemeralResourceConfig, EphemeralResource)
PLATFORM_SERVER_RPC(OpenEphemeralResource, OpenEphemeralResource, EphemeralResource)
PLATFORM_SERVER_RPC(RenewEphemeralResource, RenewEphemeralResource, EphemeralResource)
PLATFORM_SERVER_RPC(CloseEphemeralResource, CloseEphemeralResource, EphemeralResource)
PLATFORM_SERVER_RPC(GetFunctions, GetFunctions, None)
PLATFORM_SERVER_RPC(CallFunction, CallFunction, None)
PLATFORM_SERVER_RPC(StopProvider, StopProvider, None)

#undef PLATFORM_SERVER_RPC

}  // namespace platform::server
