/*
 * Starts the stub executable with a host's environment, reads its handshake line and talks to it
 * over gRPC. The StubPlugin constructor splits that line at '|'; the socket path in field 3 and
 * the server certificate in field 5 then decide where and how Connect dials. The client side of
 * TLS is one key pair for the whole program, so the certificate announced in the environment is
 * the one the channel presents. Shutdown goes last, since it ends the process that the other calls
 * need.
 */
#include "tests/server/stub_plugin.h"

#include <grpcpp/generic/generic_stub.h>
#include <gtest/gtest.h>

#include "tests/server/tls.h"

namespace stubtest {

const platform::server::Certificate& ClientCertificate() {
  static const platform::server::Certificate cert = std::get<platform::server::Certificate>(
      platform::server::GenerateCertificate());
  return cert;
}

testsupport::Environment HostEnvironment(bool tls) {
  // The environment is inherited, so the variables unset below could otherwise leak in from the
  // shell that runs the tests and change the handshake.
  auto env = testsupport::Environment::Inherit();
  env.Set("TF_PLUGIN_MAGIC_COOKIE", "d602bf8f470bc67ca7faa0386276bbdd4330efaf76d1a219cb4d6991ca9872b2")
      .Set("PLUGIN_PROTOCOL_VERSIONS", "5,6")
      .Unset("PLUGIN_CLIENT_CERT")
      .Unset("PLUGIN_UNIX_SOCKET_DIR")
      .Unset("PLUGIN_UNIX_SOCKET_GROUP")
      .Unset("PLUGIN_MULTIPLEX_GRPC")
      .Unset("TF_LOG_SDK_PROTO_DATA_DIR")
      .Unset("TF_LOG_PROVIDER")
      .Set("TF_LOG", "trace");  // a host that keeps every entry
  if (tls) env.Set("PLUGIN_CLIENT_CERT", ClientCertificate().certificate_pem);
  return env;
}

// Empty pieces are kept, since the fields of the handshake line are found by position: "1||x"
// gives "1", "" and "x", and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == separator) {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

StubPlugin::StubPlugin(const testsupport::Environment& env, std::vector<std::string> args) {
  std::vector<std::string> argv{kStubPath};
  argv.insert(argv.end(), args.begin(), args.end());
  process_ = std::make_unique<testsupport::Process>(argv, env);
  auto line = process_->ReadLine(std::chrono::seconds(10));
  // EXPECT and not ASSERT, whose return statement a constructor does not allow. Without a line
  // fields_ stays empty, and the accessors give empty strings.
  EXPECT_TRUE(line) << "no handshake line; standard error: " << process_->DrainStderr();
  if (line) fields_ = Split(*line, '|');
}

std::string StubPlugin::ServerCertificate() const {
  return fields_.size() > 5 ? testtls::DecodeBase64(fields_[5]) : std::string();
}

std::shared_ptr<grpc::Channel> StubPlugin::Connect() const {
  const std::string der = ServerCertificate();
  if (der.empty()) return Connect(grpc::InsecureChannelCredentials());
  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = testtls::ToPem(testtls::ParseDer(der).get());
  tls.pem_private_key = ClientCertificate().key_pem;
  tls.pem_cert_chain = ClientCertificate().certificate_pem;
  return Connect(grpc::SslCredentials(tls));
}

std::shared_ptr<grpc::Channel> StubPlugin::Connect(const std::shared_ptr<grpc::ChannelCredentials>& creds) const {
  grpc::ChannelArguments args;
  // A unix socket path holds no host name to compare with the certificate, so the comparison is
  // made with this name.
  args.SetSslTargetNameOverride("localhost");
  args.SetMaxReceiveMessageSize(-1);
  args.SetMaxSendMessageSize(-1);
  return grpc::CreateCustomChannel("unix:" + SocketPath(), creds, args);
}

int StubPlugin::Shutdown() {
  {
    // The block drops the stub and its channel before the wait below, so this client holds no
    // connection while the plug-in exits.
    auto controller = plugin::GRPCController::NewStub(Connect());
    grpc::ClientContext ctx;
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
    plugin::Empty out;
    const auto status = controller->Shutdown(&ctx, plugin::Empty(), &out);
    EXPECT_TRUE(status.ok()) << status.error_message();
  }
  return process_->Wait(std::chrono::seconds(5));
}

grpc::Status RawCall(const std::shared_ptr<grpc::Channel>& channel, const std::string& method,
                     const std::string& request, std::string* response, std::chrono::milliseconds timeout) {
  grpc::GenericStub stub(channel);
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + timeout);
  grpc::CompletionQueue cq;
  grpc::Slice slice(request);
  grpc::ByteBuffer in(&slice, 1);
  auto call = stub.PrepareUnaryCall(&ctx, method, in, &cq);
  call->StartCall();
  grpc::ByteBuffer out;
  grpc::Status status;
  call->Finish(&out, &status, reinterpret_cast<void*>(1));
  void* tag = nullptr;
  bool ok = false;
  // Blocks until Finish completes; the deadline in ctx bounds the wait, and the outcome arrives in
  // status.
  cq.Next(&tag, &ok);
  cq.Shutdown();
  // A completion queue must be shut down and drained before it is destroyed.
  while (cq.Next(&tag, &ok)) {
  }
  if (status.ok() && response != nullptr) {
    std::vector<grpc::Slice> slices;
    (void)out.Dump(&slices);
    response->clear();
    for (const auto& s : slices) response->append(reinterpret_cast<const char*>(s.begin()), s.size());
  }
  return status;
}

}  // namespace stubtest
