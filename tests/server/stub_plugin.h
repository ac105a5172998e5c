// Starting the stub plug-in as Terraform would, and talking to it over gRPC.
#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/proto/grpc_controller.grpc.pb.h"
#include "platform/proto/tfplugin6.grpc.pb.h"
#include "platform/server/certificate.h"
#include "tests/support/process.h"

namespace stubtest {

inline constexpr const char* kStubPath = STUB_PATH;
inline constexpr const char* kStubAddress = STUB_ADDRESS;

// The host's client certificate, made once per test program.
const platform::server::Certificate& ClientCertificate();

// The environment of a plug-in started by the host: the magic cookie, the
// client certificate when `tls`, and no other plug-in variables.
testsupport::Environment HostEnvironment(bool tls = true);

// The stub plug-in, started and past its handshake line.
class StubPlugin {
 public:
  explicit StubPlugin(const testsupport::Environment& env, std::vector<std::string> args = {});

  testsupport::Process& Process() { return *process_; }
  [[nodiscard]] const std::vector<std::string>& Fields() const { return fields_; }
  [[nodiscard]] std::string SocketPath() const { return fields_.size() > 3 ? fields_[3] : ""; }
  // The server certificate of the handshake line (DER), empty without TLS.
  [[nodiscard]] std::string ServerCertificate() const;

  // A channel as the host makes it: TLS with the client certificate and the
  // handshake's server certificate as the only root, or plain.
  [[nodiscard]] std::shared_ptr<grpc::Channel> Connect() const;
  [[nodiscard]] std::shared_ptr<grpc::Channel> Connect(const std::shared_ptr<grpc::ChannelCredentials>& creds) const;

  // Calls plugin.GRPCController/Shutdown and waits for the exit status.
  int Shutdown();

 private:
  std::unique_ptr<testsupport::Process> process_;
  std::vector<std::string> fields_;
};

// One unary call of a method by its path, with raw protobuf bytes.
grpc::Status RawCall(const std::shared_ptr<grpc::Channel>& channel, const std::string& method,
                     const std::string& request, std::string* response,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

std::vector<std::string> Split(const std::string& text, char separator);

}  // namespace stubtest
