// plugin_host: starts a plug-in as Terraform's plug-in host does and times
// it, for bench/startup.sh.
//
//   plugin_host line PROGRAM
//     the time from the program's exec to its handshake line, and its peak
//     memory then; the program is then terminated.
//   plugin_host exit PROGRAM
//     the same, then the host's part: mutual TLS, the standard-stream and
//     broker streams, one GetProviderSchema call, the end of the broker
//     stream and Shutdown, as Terraform ends a plug-in; then the time from
//     Shutdown's reply to the program's exit.
//
// Prints one line: "<exec to line, ms> <peak KiB> [<reply to exit, ms>]".
// The program inherits the environment with the host's variables set (the
// magic cookie, the protocol versions, a client certificate made here, a
// socket directory); its standard error is dropped.
#include <fcntl.h>
#include <grpcpp/grpcpp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/proto/grpc_broker.grpc.pb.h"
#include "platform/proto/grpc_controller.grpc.pb.h"
#include "platform/proto/grpc_stdio.grpc.pb.h"
#include "platform/proto/tfplugin6.grpc.pb.h"
#include "platform/server/certificate.h"
#include "platform/server/handshake.h"

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "plugin_host: %s\n", why.c_str());
  std::exit(1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out(1);
  for (const char c : text) {
    if (c == separator) {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

// The handshake's certificate field (DER in Base64 without padding) as PEM.
std::string Pem(std::string base64) {
  while (base64.size() % 4 != 0) base64.push_back('=');
  std::string pem = "-----BEGIN CERTIFICATE-----\n";
  for (size_t at = 0; at < base64.size(); at += 64) pem += base64.substr(at, 64) + "\n";
  return pem + "-----END CERTIFICATE-----\n";
}

long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

struct Started {
  pid_t pid = -1;
  std::string line;
  double ms = 0;  // exec to the end of the line
};

// Forks, and execs the program with the time of the exec kept in a shared
// page; reads its first line.
Started Start(const char* program) {
  auto* shared = static_cast<double*>(mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                                           -1, 0));
  if (shared == MAP_FAILED) Fail("mmap");
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    char* argv[] = {const_cast<char*>(program), nullptr};
    *shared = Now();
    execv(program, argv);
    _exit(127);
  }
  close(out[1]);
  Started s;
  s.pid = pid;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') s.line.push_back(c);
  s.ms = Now() - *shared;
  munmap(shared, sizeof(double));
  // The pipe stays open, as the host keeps reading it.
  return s;
}

// The host's part of a start, through to the exit; the time from Shutdown's
// reply to the exit.
double Exit(const Started& s, const platform::server::Certificate& client) {
  const auto fields = Split(s.line, '|');
  if (fields.size() < 6 || fields[5].empty()) Fail("not a handshake with TLS: " + s.line);
  const int exited = static_cast<int>(syscall(SYS_pidfd_open, s.pid, 0));
  if (exited < 0) Fail("pidfd_open");

  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = Pem(fields[5]);
  tls.pem_private_key = client.key_pem;
  tls.pem_cert_chain = client.certificate_pem;
  grpc::ChannelArguments args;
  args.SetSslTargetNameOverride("localhost");
  args.SetMaxReceiveMessageSize(-1);
  double reply = 0, end = 0;
  // Waits for the exit while this side lets go of its connection, as the
  // host does right after Shutdown's reply.
  std::thread watcher([&] {
    pollfd fd{exited, POLLIN, 0};
    if (poll(&fd, 1, 10'000) != 1) Fail("no exit within 10 s");
    end = Now();
  });
  std::thread stdio, broker;
  {
    auto channel = grpc::CreateCustomChannel("unix:" + fields[3], grpc::SslCredentials(tls), args);
    auto stdioStub = plugin::GRPCStdio::NewStub(channel);
    auto brokerStub = plugin::GRPCBroker::NewStub(channel);
    grpc::ClientContext stdioContext, brokerContext;
    auto output = stdioStub->StreamStdio(&stdioContext, google::protobuf::Empty());
    auto connections = brokerStub->StartStream(&brokerContext);
    stdio = std::thread([&] {
      plugin::StdioData data;
      while (output->Read(&data)) {
      }
      output->Finish();
    });
    broker = std::thread([&] {
      plugin::ConnInfo info;
      while (connections->Read(&info)) {
      }
    });

    auto provider = tfplugin6::Provider::NewStub(channel);
    grpc::ClientContext schemaContext;
    tfplugin6::GetProviderSchema::Response schema;
    if (const auto st = provider->GetProviderSchema(&schemaContext, {}, &schema); !st.ok()) {
      Fail("GetProviderSchema: " + st.error_message());
    }

    connections->WritesDone();
    auto controller = plugin::GRPCController::NewStub(channel);
    grpc::ClientContext shutdownContext;
    plugin::Empty none;
    if (const auto st = controller->Shutdown(&shutdownContext, {}, &none); !st.ok()) {
      Fail("Shutdown: " + st.error_message());
    }
    reply = Now();
    broker.join();
    connections->Finish();
    stdio.join();
  }
  watcher.join();
  close(exited);
  return end - reply;
}

int Run(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "line" && std::string(argv[1]) != "exit")) {
    std::fprintf(stderr, "usage: plugin_host line|exit PROGRAM\n");
    return 2;
  }
  const bool exit = std::string(argv[1]) == "exit";
  auto generated = platform::server::GenerateCertificate();
  if (auto* error = std::get_if<std::string>(&generated)) Fail(*error);
  const auto& client = std::get<platform::server::Certificate>(generated);
  char dir[] = "/tmp/plugin_host.XXXXXX";
  if (mkdtemp(dir) == nullptr) Fail("mkdtemp");
  setenv(platform::server::kMagicCookieKey, std::string(platform::server::kMagicCookieValue).c_str(), 1);
  setenv("PLUGIN_PROTOCOL_VERSIONS", "5,6", 1);
  setenv("PLUGIN_CLIENT_CERT", client.certificate_pem.c_str(), 1);
  setenv("PLUGIN_UNIX_SOCKET_DIR", dir, 1);

  const Started s = Start(argv[2]);
  if (s.line.rfind("1|", 0) != 0) Fail("no handshake line from " + std::string(argv[2]) + ": " + s.line);
  const long peak = PeakKiB(s.pid);
  std::string out = std::to_string(s.ms) + " " + std::to_string(peak);
  if (exit) {
    out += " " + std::to_string(Exit(s, client));
  } else {
    kill(s.pid, SIGTERM);
  }
  int status = 0;
  waitpid(s.pid, &status, 0);
  // The floor program leaves its socket behind.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plugin_host: %s\n", e.what());
    return 1;
  }
}
