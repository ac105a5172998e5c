// The stub plug-in as a process, driven the way the host drives it.
#include <grp.h>
#include <grpcpp/generic/generic_stub.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "platform/proto/grpc_broker.grpc.pb.h"
#include "platform/proto/grpc_stdio.grpc.pb.h"
#include "tests/server/stub_plugin.h"
#include "tests/server/tls.h"

namespace {

using stubtest::HostEnvironment;
using stubtest::StubPlugin;
using testsupport::Environment;

// grpc.health.v1.HealthCheckRequest{service: "plugin"} and the SERVING answer.
const std::string kHealthRequest = std::string("\x0a\x06", 2) + "plugin";
// In protobuf's wire format 0x08 announces field 1 as a number. In the request above, 0x0a
// announces field 1 as a string and 6 is the length of "plugin".
const std::string kServing = std::string("\x08\x01", 2);

// The empty cookie stands for a variable that is not set at all, and the other row for one with
// the wrong value. Both end the same way.
TEST(Plugin, StartedByHandWritesThePluginTextAndExitsWithOne) {
  for (const char* cookie : {"", "wrong"}) {
    auto env = Environment::Inherit();
    if (*cookie) {
      env.Set("TF_PLUGIN_MAGIC_COOKIE", cookie);
    } else {
      // The environment is inherited from the test run, which may carry the variable itself, so it
      // has to be removed.
      env.Unset("TF_PLUGIN_MAGIC_COOKIE");
    }
    auto r = testsupport::Run({stubtest::kStubPath}, env);
    EXPECT_EQ(r.exit_code, 1) << cookie;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "This binary is a plugin. These are not meant to be executed directly.\n"
              "Please execute the program that consumes these plugins, which will\n"
              "load any plugins automatically\n");
  }
}

TEST(Plugin, BadFlagsPrintUsageAndExitWithTwo) {
  // The three rows are an unknown flag and two values that are no booleans. The host's environment
  // is in place, so it is the flag and not a missing cookie that ends the process.
  for (const char* flag : {"-verbose", "--debug=maybe", "-debug=2"}) {
    auto r = testsupport::Run({stubtest::kStubPath, flag}, HostEnvironment());
    EXPECT_EQ(r.exit_code, 2) << flag;
    EXPECT_NE(r.err.find("Usage of "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  -debug\n"), std::string::npos) << r.err;
  }
}

TEST(Plugin, ServeErrorIsOneTimeStampedLineAndStatusOne) {
  auto env = HostEnvironment();
  env.Set("PLUGIN_UNIX_SOCKET_DIR", "/nonexistent/sockets");
  auto r = testsupport::Run({stubtest::kStubPath}, env);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  // The whole output has to match, and the dot does not match a line break, so a second line would
  // fail the test.
  EXPECT_TRUE(std::regex_match(r.err, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d \S.*\n)"))) << r.err;

  // The environment is built anew; with the bad directory still set, that error could come up
  // instead of the one about the group.
  env = HostEnvironment();
  env.Set("PLUGIN_UNIX_SOCKET_GROUP", "no-such-group-here");
  r = testsupport::Run({stubtest::kStubPath}, env);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(std::regex_match(r.err, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d .*no-such-group-here.*\n)")))
      << r.err;
}

TEST(Plugin, HandshakeWithMutualTls) {
  StubPlugin stub(HostEnvironment());
  // The handshake fields in order are the core protocol version, the provider protocol version,
  // the network type, the socket address, the RPC protocol and the server's certificate.
  const auto& f = stub.Fields();
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[0], "1");
  EXPECT_EQ(f[1], "6");
  EXPECT_EQ(f[2], "unix");
  EXPECT_EQ(f[4], "grpc");
  // The certificate is base64 without padding, so no equals sign may appear.
  EXPECT_EQ(f[5].find('='), std::string::npos);
  const std::filesystem::path socket = f[3];
  EXPECT_EQ(socket.parent_path(), std::filesystem::temp_directory_path());
  // A search from the back that may start no later than position 0 can match there alone, so this
  // tests that the name begins with "plugin".
  EXPECT_EQ(socket.filename().string().rfind("plugin", 0), 0u) << socket;
  EXPECT_TRUE(std::filesystem::is_socket(socket));
  ASSERT_TRUE(testtls::ParseDer(stub.ServerCertificate())) << f[5];

  std::string answer;
  auto status = stubtest::RawCall(stub.Connect(), "/grpc.health.v1.Health/Check", kHealthRequest, &answer);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(answer, kServing);

  auto provider = tfplugin6::Provider::NewStub(stub.Connect());
  grpc::ClientContext ctx;
  tfplugin6::GetProviderSchema::Response schema;
  ASSERT_TRUE(provider->GetProviderSchema(&ctx, {}, &schema).ok());
  EXPECT_EQ(schema.provider().block().attributes(0).name(), "greeting");

  EXPECT_EQ(stub.Shutdown(), 0);
  EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket file is removed on exit";
}

TEST(Plugin, RefusesClientsWithoutTheHostsCertificate) {
  StubPlugin stub(HostEnvironment());
  // This certificate is well formed but is not the one that the host's environment announces to
  // the plug-in.
  auto stranger = std::get<platform::server::Certificate>(platform::server::GenerateCertificate());
  // The handshake carries the certificate in DER form, while gRPC takes its roots as PEM. With the
  // real server certificate as root, the two TLS clients accept the server, so the refusal comes
  // from the plug-in's check of the client.
  const std::string server_pem = testtls::ToPem(testtls::ParseDer(stub.ServerCertificate()).get());

  grpc::SslCredentialsOptions no_client_cert;
  no_client_cert.pem_root_certs = server_pem;
  grpc::SslCredentialsOptions other_client_cert = no_client_cert;
  other_client_cert.pem_private_key = stranger.key_pem;
  other_client_cert.pem_cert_chain = stranger.certificate_pem;

  // The three clients show no certificate, show a foreign one, or do not speak TLS at all.
  for (const auto& creds : {grpc::SslCredentials(no_client_cert), grpc::SslCredentials(other_client_cert),
                            grpc::InsecureChannelCredentials()}) {
    auto status = stubtest::RawCall(stub.Connect(creds), "/grpc.health.v1.Health/Check", kHealthRequest, nullptr,
                                    std::chrono::seconds(2));
    // The error code is left open, as it depends on where the connection fails.
    EXPECT_FALSE(status.ok());
  }
  // The host can still connect and shut the plug-in down after the refused clients.
  EXPECT_EQ(stub.Shutdown(), 0);
}

TEST(Plugin, WithoutClientCertificateServesPlainAndLeavesTheCertificateFieldEmpty) {
  // The host sets no PLUGIN_CLIENT_CERT when the user sets TF_DISABLE_PLUGIN_TLS.
  auto env = HostEnvironment(/*tls=*/false);
  env.Set("TF_DISABLE_PLUGIN_TLS", "1").Set("PLUGIN_PROTOCOL_VERSIONS", "5");
  StubPlugin stub(env);
  // The certificate field is empty but still counted, so the number of fields does not change.
  ASSERT_EQ(stub.Fields().size(), 6u);
  EXPECT_EQ(stub.Fields()[1], "6") << "6 is answered even when the host does not list it";
  EXPECT_EQ(stub.Fields()[5], "");
  std::string answer;
  ASSERT_TRUE(stubtest::RawCall(stub.Connect(), "/grpc.health.v1.Health/Check", kHealthRequest, &answer).ok());
  EXPECT_EQ(answer, kServing);
  EXPECT_EQ(stub.Shutdown(), 0);
}

TEST(Plugin, MultiplexVariableAddsTheSeventhField) {
  auto env = HostEnvironment();
  env.Set("PLUGIN_MULTIPLEX_GRPC", "true");
  StubPlugin stub(env);
  ASSERT_EQ(stub.Fields().size(), 7u);
  EXPECT_EQ(stub.Fields()[6], "true");
  EXPECT_EQ(stub.Shutdown(), 0);
}

TEST(Plugin, SocketInTheGivenDirectoryHandedToTheGivenGroup) {
  testsupport::TempDir dir;
  // The process may hand a file to its own group without special rights, so the test needs no
  // root.
  const gid_t gid = getgid();
  const group* own = getgrgid(gid);
  ASSERT_NE(own, nullptr);
  // The group is given once by number and once by name. The name is copied into a string here
  // because getgrgid returns storage that a later call may overwrite.
  for (const std::string& group : {std::to_string(gid), std::string(own->gr_name)}) {
    auto env = HostEnvironment();
    env.Set("PLUGIN_UNIX_SOCKET_DIR", dir.Path().string()).Set("PLUGIN_UNIX_SOCKET_GROUP", group);
    StubPlugin stub(env);
    const std::filesystem::path socket = stub.SocketPath();
    EXPECT_EQ(socket.parent_path(), dir.Path());
    struct stat st{};
    ASSERT_EQ(stat(socket.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, gid);
    // The mask 0070 keeps the group's bits, and 0060 is read and write without execute. On Linux,
    // connecting to a Unix socket needs write permission on its file.
    EXPECT_EQ(st.st_mode & 0070, 0060u) << "the group may connect";
    EXPECT_EQ(stub.Shutdown(), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
  }
}

TEST(Plugin, ReflectionListsTheServices) {
  StubPlugin stub(HostEnvironment());
  // The generic stub sends and receives raw bytes, so the reflection service needs no generated
  // client code here.
  grpc::GenericStub generic(stub.Connect());
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  grpc::CompletionQueue cq;
  auto call = generic.PrepareCall(&ctx, "/grpc.reflection.v1alpha.ServerReflection/ServerReflectionInfo", &cq);
  void* tag = nullptr;
  bool ok = false;
  // One operation is outstanding at a time, so null tags are enough: the next event belongs to the
  // operation just started. The step fails when the queue is finished or the operation did not
  // succeed.
  auto step = [&] { return cq.Next(&tag, &ok) && ok; };
  call->StartCall(nullptr);
  ASSERT_TRUE(step());
  // The length is given explicitly because the second byte is zero, and a string built from the
  // bare literal would stop before it. The bytes are field 7 as a string of length 0.
  grpc::Slice list(std::string("\x3a\x00", 2));  // list_services: ""
  call->Write(grpc::ByteBuffer(&list, 1), nullptr);
  ASSERT_TRUE(step());
  grpc::ByteBuffer reply;
  call->Read(&reply, nullptr);
  ASSERT_TRUE(step());
  // This closes the client's side of the stream, so the server can end the call and Finish can
  // complete.
  call->WritesDone(nullptr);
  ASSERT_TRUE(step());
  grpc::Status status;
  call->Finish(&status, nullptr);
  step();
  // A completion queue has to be shut down and drained before it is destroyed.
  cq.Shutdown();
  while (cq.Next(&tag, &ok)) {
  }
  std::vector<grpc::Slice> slices;
  (void)reply.Dump(&slices);
  // The reply may come in several slices. They are joined first, so a name that runs across a
  // boundary is still found; protobuf stores strings as plain bytes, which makes a text search
  // enough.
  std::string text;
  for (const auto& s : slices) text.append(reinterpret_cast<const char*>(s.begin()), s.size());
  for (const char* service : {"tfplugin6.Provider", "plugin.GRPCController", "plugin.GRPCStdio", "plugin.GRPCBroker",
                              "grpc.health.v1.Health"}) {
    EXPECT_NE(text.find(service), std::string::npos) << service;
  }
  EXPECT_EQ(stub.Shutdown(), 0);
}

TEST(Plugin, ConcurrentCallsAreServedAtTheSameTime) {
  StubPlugin stub(HostEnvironment());
  auto channel = stub.Connect();
  std::vector<std::future<std::pair<bool, std::string>>> calls;
  calls.reserve(4);
  for (int i = 0; i < 4; ++i) {
    // The async policy gives each call a thread of its own. A deferred call would not start until
    // get(), so the four would run in turn and could never meet.
    calls.push_back(std::async(std::launch::async, [&] {
      auto provider = tfplugin6::Provider::NewStub(channel);
      grpc::ClientContext ctx;
      tfplugin6::CallFunction::Request request;
      request.set_name("barrier");
      tfplugin6::CallFunction::Response response;
      auto status = provider->CallFunction(&ctx, request, &response);
      // The two results are kept apart: the RPC itself can succeed while the function reports an
      // error in its response.
      return std::make_pair(status.ok(), response.error().text());
    }));
  }
  for (auto& call : calls) {
    auto [ok, error] = call.get();
    EXPECT_TRUE(ok);
    EXPECT_EQ(error, "") << "the calls were served one after the other";
  }
  EXPECT_EQ(stub.Shutdown(), 0);
}

TEST(Plugin, MessagesLargerThanTheLibraryDefaultPassBothWays) {
  StubPlugin stub(HostEnvironment());
  auto provider = tfplugin6::Provider::NewStub(stub.Connect());
  grpc::ClientContext ctx;
  tfplugin6::CallFunction::Request request;
  request.set_name("echo");
  // 40 << 20 is 41,943,040 bytes, ten times gRPC's default receive limit of 4 MiB. The request
  // tests the limit of the plug-in, the echoed answer that of the client's channel.
  std::string big(40 << 20, 'q');
  big[12345] = 'x';
  request.add_arguments()->set_msgpack(big);
  tfplugin6::CallFunction::Response response;
  auto status = provider->CallFunction(&ctx, request, &response);
  ASSERT_TRUE(status.ok()) << status.error_message();
  // The comparison is wrapped in a boolean so that a failure does not print both 40 MiB strings.
  EXPECT_TRUE(response.result().msgpack() == big);
  EXPECT_EQ(stub.Shutdown(), 0);
}

// The standard-stream and broker streams that the host keeps open.
struct HostStreams {
  explicit HostStreams(const std::shared_ptr<grpc::Channel>& channel)
      : stdio_stub(plugin::GRPCStdio::NewStub(channel)),
        broker_stub(plugin::GRPCBroker::NewStub(channel)),
        stdio(stdio_stub->StreamStdio(&stdio_ctx, google::protobuf::Empty())),
        broker(broker_stub->StartStream(&broker_ctx)) {}

  // The order of these members matters. They are built from top to bottom, so the stubs and
  // contexts exist before the streams that use them, and they are destroyed in reverse, so each
  // stream goes before its context.
  std::unique_ptr<plugin::GRPCStdio::Stub> stdio_stub;
  std::unique_ptr<plugin::GRPCBroker::Stub> broker_stub;
  grpc::ClientContext stdio_ctx;
  grpc::ClientContext broker_ctx;
  std::unique_ptr<grpc::ClientReader<plugin::StdioData>> stdio;
  std::unique_ptr<grpc::ClientReaderWriter<plugin::ConnInfo, plugin::ConnInfo>> broker;
};

TEST(Plugin, ShutdownEndsTheOpenHostStreams) {
  StubPlugin stub(HostEnvironment());
  HostStreams streams(stub.Connect());
  auto& stdio_stream = streams.stdio;
  auto& broker_stream = streams.broker;
  ASSERT_TRUE(broker_stream->Write(plugin::ConnInfo()));
  // Both streams are open and idle: the plug-in sends nothing.
  auto read_stdio = std::async(std::launch::async, [&] {
    plugin::StdioData data;
    return stdio_stream->Read(&data);
  });
  // The timeout shows that the read is still blocked. Without this check, a stream that had ended
  // early would give the same false result after the shutdown.
  EXPECT_EQ(read_stdio.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

  EXPECT_EQ(stub.Shutdown(), 0);
  // Ended by the plug-in as its shutdown began, not cancelled when the
  // shutdown's grace period ran out.
  EXPECT_FALSE(read_stdio.get());
  // The status tells the two endings apart: a stream that the plug-in finished gives OK, while one
  // cut off at the end of the grace period would give an error.
  const auto stdio_status = stdio_stream->Finish();
  EXPECT_TRUE(stdio_status.ok()) << stdio_status.error_code() << " " << stdio_status.error_message();
  plugin::ConnInfo info;
  EXPECT_FALSE(broker_stream->Read(&info));
  const auto broker_status = broker_stream->Finish();
  EXPECT_TRUE(broker_status.ok()) << broker_status.error_code() << " " << broker_status.error_message();
}

// A call of the stub's "pause" function, which answers "ok" after half a
// second, and the log that the plug-in wrote until the call was being served.
struct PausedCall {
  // The constructor starts the call on another thread and returns once the log shows that the
  // plug-in is serving it, so the caller can act while the call is in flight. The channel is
  // captured by value, which keeps it alive for that thread.
  PausedCall(StubPlugin& stub, const std::shared_ptr<grpc::Channel>& channel)
      : answer(std::async(std::launch::async, [channel] {
          auto provider = tfplugin6::Provider::NewStub(channel);
          grpc::ClientContext ctx;
          tfplugin6::CallFunction::Request request;
          request.set_name("pause");
          // In msgpack 0xa2 is the head of a string of two bytes, here "ok".
          request.add_arguments()->set_msgpack("\xa2ok");
          tfplugin6::CallFunction::Response response;
          const auto status = provider->CallFunction(&ctx, request, &response);
          // A failed call returns its error message in place of the answer, so the comparison in
          // the test shows the reason.
          return status.ok() ? response.result().msgpack() : status.error_message();
        })) {
    // The wait is at most 500 rounds of 10 ms, about five seconds, and then the constructor
    // returns without reporting anything. What is read here is gathered in the log, because a
    // later drain does not return it again.
    for (int i = 0; i < 500 && log.find("\"tf_rpc\":\"CallFunction\"") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      log += stub.Process().DrainStderr();
    }
  }
  // The future comes from std::async, so its destructor waits for the call to end even when a test
  // leaves early.
  std::future<std::string> answer;
  std::string log;
};

// The process ends right after Shutdown's answer, and loses nothing: a call
// still being served gets its answer first, the socket file goes, and every
// log entry is written.
TEST(Plugin, ShutdownEndsTheProcessAfterTheCallsInFlight) {
  StubPlugin stub(HostEnvironment());
  const std::filesystem::path socket = stub.SocketPath();
  auto channel = stub.Connect();
  // The idle streams are open as well, so the shutdown has to end them while it waits for the
  // call.
  HostStreams streams(channel);
  PausedCall paused(stub, channel);

  EXPECT_EQ(stub.Shutdown(), 0);
  EXPECT_EQ(paused.answer.get(), "\xa2ok");
  EXPECT_FALSE(std::filesystem::exists(socket));
  std::vector<std::string> messages;
  // Both parts of the log are joined before they are split, so a line that was cut between two
  // reads is whole again.
  for (const auto& line : stubtest::Split(paused.log + stub.Process().DrainStderr(), '\n')) {
    // With exceptions turned off, text that is not JSON gives a discarded value, which is no
    // object and is skipped. The empty piece after the last line break goes the same way.
    const auto entry = nlohmann::json::parse(line, nullptr, false);
    // An entry that belongs to no call has an empty name before the colon, which is why the
    // shutdown message is looked up as ": Shutting down the plug-in server".
    if (entry.is_object()) messages.push_back(entry.value("tf_rpc", "") + ": " + entry.value("@message", ""));
  }
  const auto has = [&](const std::string& m) {
    return std::find(messages.begin(), messages.end(), m) != messages.end();
  };
  EXPECT_TRUE(has("CallFunction: Served request")) << testing::PrintToString(messages);
  EXPECT_TRUE(has(": Shutting down the plug-in server")) << testing::PrintToString(messages);
}

// Each cancelled stream ends once on the plug-in's side (a second end, or a
// stream freed too early, brings the process down).
TEST(Plugin, StreamsThatTheHostCancelsDoNotHarmThePlugin) {
  StubPlugin stub(HostEnvironment());
  auto channel = stub.Connect();
  // The cancellation races with the plug-in's work on the streams, so it is repeated to meet
  // different timings on one shared channel.
  for (int i = 0; i < 20; ++i) {
    HostStreams streams(channel);
    streams.stdio_ctx.TryCancel();
    streams.broker_ctx.TryCancel();
    (void)streams.stdio->Finish();
    (void)streams.broker->Finish();
  }
  // The plug-in still answers and shuts down cleanly.
  std::string answer;
  // The same channel is used again: the cancelled streams must not have cost the connection
  // either.
  ASSERT_TRUE(stubtest::RawCall(channel, "/grpc.health.v1.Health/Check", kHealthRequest, &answer).ok());
  EXPECT_EQ(stub.Shutdown(), 0);
}

// The health service as the host sees it: the plug-in and the whole server
// serve, other names are unknown, and watching is not offered.
TEST(Plugin, HealthServesThePluginAndTheServer) {
  StubPlugin stub(HostEnvironment());
  auto channel = stub.Connect();
  // An empty request is a valid protobuf message whose service name is "", which asks about the
  // whole server. In the last row 0x05 is the length of "other".
  const struct {
    std::string request;
    grpc::StatusCode code;
  } cases[] = {
      {kHealthRequest, grpc::StatusCode::OK},
      {"", grpc::StatusCode::OK},
      {std::string("\x0a\x05", 2) + "other", grpc::StatusCode::NOT_FOUND},
  };
  for (const auto& c : cases) {
    std::string answer;
    const auto status = stubtest::RawCall(channel, "/grpc.health.v1.Health/Check", c.request, &answer);
    EXPECT_EQ(status.error_code(), c.code) << c.request << ": " << status.error_message();
    // A refused request has no answer to compare.
    if (status.ok()) {
      EXPECT_EQ(answer, kServing) << c.request;
    }
  }
  EXPECT_EQ(stubtest::RawCall(channel, "/grpc.health.v1.Health/Watch", kHealthRequest, nullptr).error_code(),
            grpc::StatusCode::UNIMPLEMENTED);
  EXPECT_EQ(stub.Shutdown(), 0);
}

// gRPC's callback services keep half a thread per processor core; none of
// the plug-in's services uses them, so the count stays the same on any
// machine (10 at the handshake when this was written).
TEST(Plugin, ThreadsAtTheHandshakeDoNotGrowWithTheProcessorCount) {
  StubPlugin stub(HostEnvironment());
  std::size_t threads = 0;
  // Linux lists one directory per thread under /proc/<pid>/task, so counting the entries counts
  // the threads.
  for ([[maybe_unused]] const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(stub.Process().Pid()) + "/task")) {
    ++threads;
  }
  // The bound leaves room for two threads more than the count noted above, but not for a pool that
  // grows with the processor cores.
  EXPECT_LE(threads, 12u);
  EXPECT_EQ(stub.Shutdown(), 0);
}

// An interrupt or a termination signal, which reaches the plug-in with the
// rest of the host's process group, is left to the host (debug mode stops
// on either, see server.Terraform.DebugMode*): the call in flight is
// answered, and the plug-in serves on until the host shuts it down.
TEST(Plugin, SignalsAreLeftToTheHost) {
  for (const int sig : {SIGINT, SIGTERM}) {
    // Each signal gets a new plug-in, so the second row does not depend on how the first one
    // ended.
    StubPlugin stub(HostEnvironment());
    const std::filesystem::path socket = stub.SocketPath();
    auto channel = stub.Connect();
    HostStreams streams(channel);
    PausedCall paused(stub, channel);
    // The paused call is already being served here, since the constructor above waited for its log
    // entry. The signal therefore arrives in the middle of a call.
    stub.Process().Signal(sig);
    EXPECT_EQ(paused.answer.get(), "\xa2ok") << sig;
    std::string answer;
    const auto status = stubtest::RawCall(channel, "/grpc.health.v1.Health/Check", kHealthRequest, &answer);
    EXPECT_TRUE(status.ok()) << sig << ": " << status.error_message();
    // An answered call alone would also fit a plug-in that finishes its work and then leaves, so
    // the process is checked as well.
    EXPECT_TRUE(stub.Process().Running()) << sig;
    EXPECT_EQ(stub.Shutdown(), 0) << sig;
    EXPECT_FALSE(std::filesystem::exists(socket)) << sig;
  }
}

// Whether a process runs (a zombie has ended).
bool Alive(int pid) {
  // When the process is gone the file cannot be opened, the line stays empty, and the search below
  // finds nothing, which counts as ended.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The line has the form "42 (name) S 1 ...". The name may itself contain a parenthesis, so the
  // last one is taken, and the state letter stands two characters after it.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Left by the process that started it, the plug-in ends on its own and its
// socket goes; in debug mode, which the user started by hand, it stays.
TEST(Plugin, EndsWhenTheProcessThatStartedItIsGone) {
  using namespace std::chrono_literals;
  // Members are destroyed in reverse order, so the handle of the shell goes before the directory
  // that the plug-in was given.
  struct Started {
    testsupport::TempDir tmp;
    std::unique_ptr<testsupport::Process> parent;
    int pid = 0;
  };
  // A shell starts the plug-in in the background, tells its pid, and ends
  // once the plug-in's socket exists.
  const auto start = [](Environment env, const std::vector<std::string>& args) {
    auto started = std::make_unique<Started>();
    // A directory of its own for each plug-in means that the shell's wait and the later checks for
    // an empty directory see no other socket.
    env.Set("TMPDIR", started->tmp.Path().string());
    // The first argument after the script becomes $0, so that is the plug-in's path, and "$@"
    // holds the flags that are appended below. The pid is printed before the wait, and the shell's
    // end then leaves the plug-in without its parent.
    std::vector<std::string> argv{"/bin/sh", "-c",
                                  "\"$0\" \"$@\" & echo $!; until ls \"$TMPDIR\" | grep -q plugin; do sleep 0.01; done",
                                  stubtest::kStubPath};
    argv.insert(argv.end(), args.begin(), args.end());
    started->parent = std::make_unique<testsupport::Process>(argv, env);
    // Without a line from the shell the pid becomes 0, which the assertions below catch. That
    // matters because kill with pid 0 would signal the test's own process group.
    started->pid = std::stoi(started->parent->ReadLine(10s).value_or("0"));
    EXPECT_EQ(started->parent->Wait(10s), 0);
    return started;
  };
  const auto hosted = start(HostEnvironment(), {});
  // The debug plug-in gets neither cookie nor client certificate, as when a user starts it from a
  // terminal.
  const auto debug = start(Environment::Inherit().Unset("TF_PLUGIN_MAGIC_COOKIE").Unset("PLUGIN_CLIENT_CERT"),
                           {"-debug"});
  ASSERT_GT(hosted->pid, 0);
  ASSERT_GT(debug->pid, 0);
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (Alive(hosted->pid) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(Alive(hosted->pid)) << "the plug-in outlived its parent by five seconds";
  EXPECT_TRUE(std::filesystem::is_empty(hosted->tmp.Path())) << "the socket file stays";

  // The hosted plug-in has ended or run out of time by now. The further second gives a debug
  // plug-in that also watched its parent time to end and be noticed.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(Alive(debug->pid)) << "a plug-in in debug mode ended without its parent";
  ::kill(debug->pid, SIGTERM);
  while (Alive(debug->pid) && std::chrono::steady_clock::now() < until + 10s) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(Alive(debug->pid));
  EXPECT_TRUE(std::filesystem::is_empty(debug->tmp.Path()));
  // Neither plug-in is a child of the test process, so one that is still running would be left
  // behind. The checks above do not leave the test when they fail, so this loop is reached.
  for (const int pid : {hosted->pid, debug->pid}) {
    if (Alive(pid)) ::kill(pid, SIGKILL);
  }
}

// Log lines of one RPC on standard error, as the environment sets levels.
std::vector<nlohmann::json> LogOfOneSchemaCall(const Environment& env) {
  StubPlugin stub(env);
  auto provider = tfplugin6::Provider::NewStub(stub.Connect());
  grpc::ClientContext ctx;
  tfplugin6::GetProviderSchema::Response schema;
  EXPECT_TRUE(provider->GetProviderSchema(&ctx, {}, &schema).ok());
  // The shutdown comes before the log is read, so the entries of the call have been written by
  // then.
  EXPECT_EQ(stub.Shutdown(), 0);
  std::vector<nlohmann::json> entries;
  for (const auto& line : stubtest::Split(stub.Process().DrainStderr(), '\n')) {
    if (line.empty()) continue;
    auto entry = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(entry.is_discarded()) << "not a JSON line: " << line;
    // Entries from the start and the end of the process carry no such call name and are left out,
    // so the tests below can count exactly.
    if (entry.value("tf_rpc", "") == "GetProviderSchema") entries.push_back(entry);
  }
  return entries;
}

TEST(Plugin, LogsEachCallWithItsRequestFields) {
  auto entries = LogOfOneSchemaCall(HostEnvironment());
  // The library writes one entry before and one after the provider's handler, and the handler
  // writes its own in between.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["@module"], "sdk.proto");
  EXPECT_EQ(entries[0]["@message"], "Received request");
  EXPECT_EQ(entries[1]["@module"], "provider");
  EXPECT_EQ(entries[1]["@message"], "Serving the stub schema");
  EXPECT_EQ(entries[2]["@module"], "sdk.proto");
  EXPECT_EQ(entries[2]["@message"], "Served request");
  const std::string id = entries[0]["tf_req_id"];
  // The pattern is that of a random UUID: the third group starts with the version 4, and the
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  // The provider's own entry carries the id and the address too, so the lines of one call can be
  // found together across modules.
  for (const auto& e : entries) {
    EXPECT_EQ(e["tf_req_id"], id);
    EXPECT_EQ(e["tf_provider_addr"], stubtest::kStubAddress);
  }
}

TEST(Plugin, LogLevelsComeFromTheEnvironment) {
  auto env = HostEnvironment();
  env.Set("TF_LOG_PROVIDER_STUB", "off");
  auto entries = LogOfOneSchemaCall(env);
  // With the provider's logger off, the two entries of the library remain.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["@module"], "sdk.proto");

  env = HostEnvironment();
  env.Set("TF_LOG_SDK", "off");
  entries = LogOfOneSchemaCall(env);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["@module"], "provider");

  // The library's general level is still off in this environment. The more specific variable wins
  // over it, so all three entries are back.
  env.Set("TF_LOG_SDK_PROTO", "trace");
  EXPECT_EQ(LogOfOneSchemaCall(env).size(), 3u);

  // Nothing that the host would drop: below its level, or all without one.
  env = HostEnvironment();
  env.Set("TF_LOG_PROVIDER", "debug");
  entries = LogOfOneSchemaCall(env);
  // At debug level the provider's entry remains, while the two of the library lie below it.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["@module"], "provider");
  // Both variables have to go, since either one could still supply a level. The plug-in then
  // writes no entry for the call.
  env.Unset("TF_LOG_PROVIDER").Unset("TF_LOG");
  EXPECT_EQ(LogOfOneSchemaCall(env).size(), 0u);
}

TEST(Plugin, DataDirectoryReceivesTheRequestPayloads) {
  testsupport::TempDir dir;
  auto env = HostEnvironment();
  env.Set("TF_LOG_SDK_PROTO_DATA_DIR", dir.Path().string());
  StubPlugin stub(env);
  auto provider = tfplugin6::Provider::NewStub(stub.Connect());
  grpc::ClientContext ctx;
  tfplugin6::ValidateProviderConfig::Request request;
  // This is msgpack for {"greeting": "hi"}: 0x81 is a map with one pair, 0xa8 a string of eight
  // bytes and 0xa2 one of two.
  request.mutable_config()->set_msgpack("\x81\xa8greeting\xa2hi");
  tfplugin6::ValidateProviderConfig::Response response;
  ASSERT_TRUE(provider->ValidateProviderConfig(&ctx, request, &response).ok());
  EXPECT_EQ(stub.Shutdown(), 0);

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files.push_back(entry.path());
  // The one request with a single payload gives one file; the call's name stands inside the file
  // name and the payload's field at its end.
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_NE(name.find("_ValidateProviderConfig_"), std::string::npos) << name;
  EXPECT_TRUE(name.ends_with("_config.msgpack")) << name;
  // The file is opened as binary and compared byte for byte, so the payload has to be stored
  // exactly as it was sent, without decoding.
  std::ifstream in(files[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), request.config().msgpack());
}

}  // namespace
