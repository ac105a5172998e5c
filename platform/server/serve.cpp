#include <grp.h>
#include <grpc/grpc.h>
#include <grpcpp/ext/proto_server_reflection_plugin.h>
#include <grpcpp/grpcpp.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <variant>

#include "platform/log/log.h"
#include "platform/log/write.h"
#include "platform/server/certificate.h"
#include "platform/server/event_engine.h"
#include "platform/server/handshake.h"
#include "platform/server/host_services.h"
#include "platform/server/parent_watch.h"
#include "platform/server/provider_service.h"
#include "platform/server/serve.h"
#include "platform/server/stop_request.h"

namespace platform::server {
namespace {

namespace fs = std::filesystem;

constexpr int kProtocolVersion = 6;
constexpr int kMaxMessageBytes = 256 << 20;
// How long the shutdown, and the end of the process, wait for calls in
// flight.
constexpr auto kShutdownGrace = std::chrono::seconds(1);
// Threads of the synchronous server that stay, idle, between calls. gRPC's
// default keeps 2 and starts a thread for nearly every further call, then
// ends it: a plan of 500 hosts starts 867 threads with it, 61 with this.
// Terraform makes up to -parallelism calls at once, 10 unless told
// otherwise; idle threads cost no CPU. Memory grows with them: an apply of
// 500 hosts at -parallelism=50 (62 threads) holds 11.2 MiB of anonymous
// memory at its peak against 5.8 MiB at -parallelism=10 (23 threads), about
// 55 KiB per thread for its stack and its REST transfer's buffers, and
// 3.3 MiB for the allocator arenas of the further threads (glibc gives a
// thread an arena of its own, up to eight per core). Four arenas at most
// would save 2 of the 34 MiB peak and cost 5 to 10 % more CPU time, so the
// arenas are left as glibc makes them.
constexpr int kIdleCallThreads = 64;
// Threads of the event engine that run its closures: they only end streams
// and fire filter timers, so two keep up with 50 calls at once (an apply of
// 500 hosts at -parallelism=50 takes 1.10 times the built-in resource's
// time, against 1.15 with gRPC's default engine).
constexpr int kEngineWorkers = 2;

std::optional<std::string> Env(const char* name) { return log::ProcessEnvironment(name); }

// A socket path that nothing uses yet: "plugin" and random digits in `dir`.
std::variant<fs::path, std::string> NewSocketPath(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return "the socket directory " + dir.string() + " does not exist";
  std::random_device random;
  std::uniform_int_distribution<std::uint64_t> digits(1'000'000'000ULL, 9'999'999'999ULL);
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path path = dir / ("plugin" + std::to_string(digits(random)));
    if (path.string().size() >= sizeof(sockaddr_un::sun_path)) {
      return "the socket path " + path.string() + " is too long";
    }
    if (!fs::exists(fs::symlink_status(path, ec))) return path;
  }
  return "no free socket name in " + dir.string();
}

// Hands the socket to a group (a name or a numeric id) that may connect.
std::optional<std::string> GiveSocketToGroup(const fs::path& path, const std::string& name) {
  gid_t gid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), gid);
  if (ec != std::errc() || end != name.data() + name.size()) {
    std::vector<char> buf(16384);
    struct group entry{};
    struct group* found = nullptr;
    if (getgrnam_r(name.c_str(), &entry, buf.data(), buf.size(), &found) != 0 || found == nullptr) {
      return "unknown group " + name + " for the socket";
    }
    gid = found->gr_gid;
  }
  if (::chown(path.c_str(), static_cast<uid_t>(-1), gid) != 0 || ::chmod(path.c_str(), 0660) != 0) {
    return "cannot hand the socket to group " + name + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

// Removes the socket file when Serve returns with an error.
struct SocketFile {
  fs::path path;
  ~SocketFile() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

// Ends serving when Serve returns with an error once the server has started:
// the host streams first, so that the server's shutdown has no open call to
// wait for.
class Serving {
 public:
  Serving(grpc::Server& server, HostServices& host) : server_(server), host_(host) {}
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;
  ~Serving() {
    host_.CloseStreams();
    server_.Shutdown(std::chrono::system_clock::now());
    server_.Wait();
    host_.Stop();
  }

 private:
  grpc::Server& server_;
  HostServices& host_;
};

// Ends the process once the host is done with it. Terraform waits for this
// exit after each plug-in's last call, at each of the three to five starts
// of a command; shutting the gRPC server down, joining its threads and
// running every destructor would take 4 to 11 ms of that wait, and leave
// nothing behind that the process has not already done. What must outlive the
// process is done first: the socket file is removed, and buffered output is
// flushed (log entries are written as they are made).
[[noreturn]] void EndProcess(const fs::path& socket) {
  std::error_code ec;
  fs::remove(socket, ec);
  std::fflush(nullptr);  // std::cout and std::clog write into stdio's buffers
  std::_Exit(0);
}

// Started by the host, the plug-in leaves its end to the host: SIGINT and
// SIGTERM are ignored. A terminal's interrupt, `timeout`, a CI job's cancel
// and a service manager's stop signal Terraform's whole process group;
// Terraform takes either signal as an interrupt and waits for the calls in
// flight, which finish here and are answered. (The parent watch ends the
// plug-in once the host is gone.) In debug mode, where the user started it,
// either signal stops the server, so that the socket file goes with it: both
// are blocked before the server starts its threads, which inherit the signal
// mask, and waited for on a thread of their own.
class Signals {
 public:
  Signals(bool debug, StopRequest& stop) {
    if (!debug) {
      old_interrupt_ = std::signal(SIGINT, SIG_IGN);
      old_terminate_ = std::signal(SIGTERM, SIG_IGN);
      return;
    }
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, &old_mask_);
    watcher_ = std::thread([this, &stop] {
      int sig = 0;
      sigwait(&set_, &sig);
      stop.Request();
    });
  }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;
  ~Signals() {
    if (!watcher_.joinable()) {
      std::signal(SIGINT, old_interrupt_);
      std::signal(SIGTERM, old_terminate_);
      return;
    }
    // Wakes the watcher if no signal came (a no-op if it has ended).
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): blocked, sigwait takes it; nothing is terminated
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }

 private:
  void (*old_interrupt_)(int) = SIG_DFL;
  void (*old_terminate_)(int) = SIG_DFL;
  sigset_t set_{};
  sigset_t old_mask_{};
  std::thread watcher_;
};

std::string ProviderType(const std::string& address) {
  const auto slash = address.rfind('/');
  return slash == std::string::npos ? address : address.substr(slash + 1);
}

}  // namespace

std::optional<std::string> Serve(const ProtocolServerFactory& factory, const ServeOptions& options) {
  if (!options.debug && Env(kMagicCookieKey) != kMagicCookieValue) {
    log::WriteStandardError(kNotAPluginText);
    std::exit(1);
  }
  const int version = options.protocol_version == 0 ? kProtocolVersion : options.protocol_version;
  if (version != kProtocolVersion) return "plugin protocol version " + std::to_string(version) + " is not supported";

  // Started by Terraform, the plug-in writes no entry that Terraform would
  // throw away; in debug mode its standard error is the user's terminal.
  log::Levels levels = log::LevelsFromEnvironment(ProviderType(options.address));
  if (!options.debug) levels = levels.AtLeast(log::HostLevel());
  const auto sink = log::Sink::StandardError(levels);
  const log::Context root = log::Context(sink).WithField("tf_provider_addr", options.address);
  const auto data_dir = Env("TF_LOG_SDK_PROTO_DATA_DIR");
  PayloadDump dump = data_dir && !data_dir->empty() ? PayloadDump(*data_dir) : PayloadDump();

  // Before anything starts a thread (gRPC does as soon as it is touched).
  StopRequest stop;
  const Signals signals(options.debug, stop);

  const auto socket_dir_env = Env("PLUGIN_UNIX_SOCKET_DIR");
  std::error_code ec;
  const fs::path socket_dir = !options.debug && socket_dir_env && !socket_dir_env->empty()
                                  ? fs::path(*socket_dir_env)
                                  : fs::temp_directory_path(ec);
  auto socket_path = NewSocketPath(socket_dir);
  if (auto* error = std::get_if<std::string>(&socket_path)) return *error;
  const fs::path socket = std::get<fs::path>(socket_path);
  // In debug mode the user started the plug-in and ends it.
  std::optional<ParentWatch> parent;
  if (!options.debug) parent.emplace(stop, socket);

  // gRPC's default event engine keeps a thread per processor core (clamped
  // to 2..32) and one for its timers, 16 on a 15-core machine; its closures
  // here are few and short (the ends of streams, a filter's timer), and two
  // workers and a timer thread serve them.
  grpc_event_engine::experimental::SetEventEngineFactory([] { return NewSmallEventEngine(kEngineWorkers); });

  // The library stays initialised until the process ends: its last release
  // joins threads that may sit in a poll for seconds, which would hold up the
  // exit the host waits for.
  grpc_init();

  // Mutual TLS whenever the host hands over its certificate.
  std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
  std::string certificate_der;
  if (const auto client_cert = Env("PLUGIN_CLIENT_CERT"); !options.debug && client_cert && !client_cert->empty()) {
    auto generated = GenerateCertificate();
    if (auto* error = std::get_if<std::string>(&generated)) return *error;
    auto& certificate = std::get<Certificate>(generated);
    grpc::SslServerCredentialsOptions tls(GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY);
    tls.pem_root_certs = *client_cert;
    tls.pem_key_cert_pairs.push_back({certificate.key_pem, certificate.certificate_pem});
    credentials = grpc::SslServerCredentials(tls);
    certificate_der = std::move(certificate.certificate_der);
  }

  auto protocol_server = factory();
  if (!protocol_server) return "the protocol server factory made no server";

  ProviderService provider_service(std::move(protocol_server), root, std::move(dump));

  grpc::reflection::InitProtoReflectionServerBuilderPlugin();
  grpc::ServerBuilder builder;
  builder.AddListeningPort("unix:" + socket.string(), credentials);
  builder.SetMaxReceiveMessageSize(kMaxMessageBytes);
  builder.SetMaxSendMessageSize(kMaxMessageBytes);
  builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::MAX_POLLERS, kIdleCallThreads);
  HostServices host(builder, stop);
  builder.RegisterService(&provider_service);
  const std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  if (!server) return "cannot start serving on the socket " + socket.string();
  const SocketFile socket_file{socket};
  host.Start();
  Serving serving(*server, host);

  if (const auto group = Env("PLUGIN_UNIX_SOCKET_GROUP"); group && !group->empty()) {
    if (auto error = GiveSocketToGroup(socket, *group)) return error;
  }

  const std::string announcement = options.debug ? ReattachText(options.address, version, static_cast<long>(::getpid()),
                                                                socket.string())
                                                 : HandshakeLine(version, socket.string(), certificate_der,
                                                                 Env("PLUGIN_MULTIPLEX_GRPC").has_value());
  if (const int error = log::WriteAll(STDOUT_FILENO, announcement); error != 0) {
    return std::string("cannot write the handshake: ") + std::strerror(error);
  }

  // Shutdown's answer has gone out after the streams' ends (or after its
  // wait for them), or a signal came in debug mode, or the parent is gone:
  // the streams end first then. Calls still being served end first, and
  // their answers go out, with their temporary files removed: the server's
  // shutdown waits for them. The host shuts down once it has every answer, so after its
  // Shutdown only a call that an interrupted host left can still run; the
  // shutdown, which takes a few milliseconds, is skipped when none does.
  const bool byHost = stop.Wait() == StopRequest::Source::Host;
  root.Write(log::Logger::Proto, log::Level::Trace, "Shutting down the plug-in server");
  if (!byHost) host.CloseStreams();
  if (!byHost || provider_service.Serving()) {
    server->Shutdown(std::chrono::system_clock::now() + kShutdownGrace);
  }
  EndProcess(socket);
}

}  // namespace platform::server
