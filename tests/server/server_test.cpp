// The pieces of the plug-in server that need no process: handshake texts,
// the TLS certificate, the payload dump and the call boundary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/proto/tfplugin6.pb.h"
#include "platform/server/certificate.h"
#include "platform/server/handshake.h"
#include "platform/server/openssl.h"
#include "platform/server/payload_dump.h"
#include "platform/server/provider_service.h"
#include "tests/server/tls.h"
#include "tests/support/process.h"

namespace {

using namespace platform::server;

// The certificate field keeps its place even when empty, so the flag stays in the seventh field:
// with no certificate and a true flag the text ends in "||true". A false flag is left out together
// with its separator, while the separator before the empty certificate stays.
TEST(Handshake, LineFields) {
  EXPECT_EQ(HandshakeLine(6, "/tmp/plugin1", "", false), "1|6|unix|/tmp/plugin1|grpc|\n");
  EXPECT_EQ(HandshakeLine(6, "/tmp/plugin1", "", true), "1|6|unix|/tmp/plugin1|grpc||true\n");
  // Base64 of the DER bytes, without "=" padding.
  EXPECT_EQ(HandshakeLine(6, "/s", "\x01\x02\x03\x04", false), "1|6|unix|/s|grpc|AQIDBA\n");
  // The bytes ff fe fd split into the six-bit values 63, 63, 59 and 61, which the standard
  // alphabet writes as "//79". The URL-safe alphabet would give "__79" and fail here.
  EXPECT_EQ(HandshakeLine(6, "/s", "\xff\xfe\xfd", true), "1|6|unix|/s|grpc|//79|true\n");
}

// The inputs cover each remainder modulo three: one byte left over gives two characters and two
// give three, so "foob" becomes "Zm9v" plus "Yg". The pair of zero bytes is built with an explicit
// length, because a plain literal would end at the first zero. It shows that the input is taken by
// size and not as a C string.
TEST(Handshake, Base64WithoutPadding) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {std::string("\0\0", 2), "AAA"}};
  for (const auto& [in, want] : cases) EXPECT_EQ(Base64NoPadding(in), want) << in;
}

// The text is compared byte for byte, including the tab and the blank lines. The JSON keys are
// expected in this order, not alphabetically, so building the object with a plain nlohmann::json,
// which sorts its keys, would break the test.
TEST(Handshake, ReattachText) {
  const std::string text = ReattachText("terraform.local/quorvane/quorvane", 6, 4242, "/tmp/plugin77");
  EXPECT_EQ(text,
            "Provider started. To attach Terraform CLI, set the TF_REATTACH_PROVIDERS environment variable with the "
            "following:\n\n"
            "\tTF_REATTACH_PROVIDERS='{\"terraform.local/quorvane/quorvane\":{\"Protocol\":\"grpc\","
            "\"ProtocolVersion\":6,\"Pid\":4242,\"Test\":true,\"Addr\":{\"Network\":\"unix\",\"String\":\"/tmp/"
            "plugin77\"}}}'\n\n");
}

TEST(Handshake, ReattachTextQuotesForTheShell) {
  // A socket path with a single quote and a double quote survives both the
  // JSON and the shell quoting.
  const std::string text = ReattachText("h/n/t", 6, 1, "/tmp/it's \"x\"/plugin");
  // The search includes the equals sign and the opening quote, since the prose before it names the
  // variable too. That search text is 23 characters long, so start is the first character of the
  // quoted value.
  const auto start = text.find("TF_REATTACH_PROVIDERS='") + 23;
  // The last single quote in the text closes the value. Searching from the end keeps the quotes
  // that belong to the escaped path.
  const std::string quoted = text.substr(start, text.rfind('\'') - start);
  // A real shell undoes the quoting: the still escaped value goes back between single quotes, and
  // printf %s prints it unchanged with no newline. What comes out must then parse as JSON.
  auto r = testsupport::Run({"sh", "-c", "printf %s '" + quoted + "'"}, testsupport::Environment::Inherit());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["h/n/t"]["Addr"]["String"], "/tmp/it's \"x\"/plugin");
  EXPECT_EQ(json["h/n/t"]["Pid"], 1);
}

// Parses the generated DER bytes back with OpenSSL and checks names, usages, validity, serial
// number, key and signature on the parsed certificate, so the test depends on what was encoded. A
// second certificate at the end shows that nothing is reused between calls.
TEST(Certificate, FreshSelfSignedLocalhostCertificateForBothRoles) {
  auto generated = GenerateCertificate();
  // The result holds either a certificate or an error text. The streamed std::get runs only when
  // the assertion fails, which is when the text is there to get; on success it would throw.
  ASSERT_TRUE(std::holds_alternative<Certificate>(generated)) << std::get<std::string>(generated);
  const auto& c = std::get<Certificate>(generated);
  auto cert = testtls::ParseDer(c.certificate_der);
  ASSERT_TRUE(cert);
  // The PEM and DER fields must describe the same certificate, so encoding the parsed DER again
  // has to give the same text.
  EXPECT_EQ(testtls::ToPem(cert.get()), c.certificate_pem);

  char cn[64] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert.get()), NID_commonName, cn, sizeof cn);
  EXPECT_STREQ(cn, "localhost");
  // The flag stops OpenSSL from falling back to the common name checked above. The result is 1 for
  // a match, 0 for none and negative on an error, hence the exact comparison.
  EXPECT_EQ(X509_check_host(cert.get(), "localhost", 0, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT, nullptr), 1)
      << "the name must be in the subject alternative names";
  // Exactly 1 means a version 3 certificate whose basic constraints mark it as a CA. Other
  // non-zero results stand for weaker evidence, such as a self-signed version 1 certificate.
  EXPECT_EQ(X509_check_ca(cert.get()), 1);
  const std::uint32_t usage = KU_DIGITAL_SIGNATURE | KU_KEY_ENCIPHERMENT | KU_KEY_AGREEMENT | KU_KEY_CERT_SIGN;
  // Masking lets the certificate carry further usage bits, but the four listed ones must all be
  // present.
  EXPECT_EQ(X509_get_key_usage(cert.get()) & usage, usage);
  // Both roles are needed because the host's client certificate in stub_plugin.h has the same
  // Certificate type as the server's.
  EXPECT_EQ(X509_get_extended_key_usage(cert.get()) & (XKU_SSL_SERVER | XKU_SSL_CLIENT),
            XKU_SSL_SERVER | XKU_SSL_CLIENT);

  std::time_t now = std::time(nullptr);
  // X509_cmp_time returns 0 on an error, so the strict comparisons here and below also fail for a
  // time that cannot be read.
  EXPECT_LT(X509_cmp_time(X509_get0_notBefore(cert.get()), &now), 0);
  std::time_t in_twenty_years = now + 20L * 365 * 24 * 3600;
  EXPECT_GT(X509_cmp_time(X509_get0_notAfter(cert.get()), &in_twenty_years), 0);
  // ASN1_INTEGER_to_BN allocates a new number, which the Bignum wrapper takes over. The serial has
  // to be positive, so both a negative value and zero are ruled out.
  const ssl::Bignum serial(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr));
  EXPECT_FALSE(BN_is_negative(serial.get()));
  EXPECT_FALSE(BN_is_zero(serial.get()));

  // The get0 call only lends the key: it belongs to the certificate and must not be freed here.
  EVP_PKEY* key = X509_get0_pubkey(cert.get());
  EXPECT_EQ(EVP_PKEY_get_base_id(key), EVP_PKEY_EC);
  char group[32] = {};
  EVP_PKEY_get_group_name(key, group, sizeof group, nullptr);
  EXPECT_STREQ(group, "prime256v1");
  // The certificate's own public key verifies its signature, so the matching private key made it.
  EXPECT_EQ(X509_verify(cert.get(), key), 1) << "self-signed";
  EXPECT_EQ(X509_get_signature_nid(cert.get()), NID_ecdsa_with_SHA256);

  // Both the certificate and the private key must differ. A new serial number on an old key would
  // pass the first check but not the second.
  auto other = GenerateCertificate();
  ASSERT_TRUE(std::holds_alternative<Certificate>(other));
  EXPECT_NE(std::get<Certificate>(other).certificate_der, c.certificate_der);
  EXPECT_NE(std::get<Certificate>(other).key_pem, c.key_pem);
}

// Dumps requests with single, repeated and JSON payloads, then reads the directory back and
// compares names, contents and modes with a fixed list.
TEST(PayloadDump, WritesEachPayloadOnceReadableByTheOwnerOnly) {
  testsupport::TempDir dir;
  tfplugin6::PlanResourceChange::Request plan;
  plan.set_type_name("x");
  plan.mutable_prior_state()->set_msgpack("\xc0");
  // In msgpack this is {"a": 1}: a map of one entry, a string of length one, and the number 1. The
  // literal is split because "a" is a hex digit and would otherwise be read as part of the escape
  // before it.
  plan.mutable_proposed_new_state()->set_msgpack(
      "\x81\xa1"
      "a\x01");
  // This payload is set as JSON while the two states are msgpack, so one request has to produce
  // both file extensions.
  plan.mutable_config()->set_json("{\"a\":1}");
  tfplugin6::CallFunction::Request call;
  call.add_arguments()->set_msgpack("one");
  call.add_arguments()->set_msgpack("two");
  tfplugin6::UpgradeResourceState::Request upgrade;
  upgrade.mutable_raw_state()->set_json("{}");

  const PayloadDump dump(dir.Path());
  dump.Write({}, "PlanResourceChange", "id-1", plan);
  dump.Write({}, "PlanResourceChange", "id-2", plan);  // the same moment must not collide
  dump.Write({}, "CallFunction", "id-3", call);
  dump.Write({}, "UpgradeResourceState", "id-4", upgrade);
  PayloadDump().Write({}, "PlanResourceChange", "id-5", plan);  // no directory: nothing

  // The map orders the files by name, so the comparison does not depend on the order in which the
  // directory lists them.
  std::map<std::string, std::string> files;  // name without its time prefix -> content
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    struct stat st{};
    ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must be read and write
    // for the owner and nothing else.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
    const std::string name = entry.path().filename().string();
    std::ifstream in(entry.path(), std::ios::binary);
    // The cut is at the first underscore, so the time, which differs from run to run, goes away
    // and the later underscores of the name stay.
    files[name.substr(name.find('_') + 1)] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Nine files are expected: three for each plan call, two for the function call and one for the
  // upgrade. Elements of a repeated field get their index in the name, plain fields such as
  // type_name give no file, and id-5 does not appear.
  const std::map<std::string, std::string> want = {
      {"PlanResourceChange_id-1_prior_state.msgpack", "\xc0"},
      {"PlanResourceChange_id-1_proposed_new_state.msgpack",
       "\x81\xa1"
       "a\x01"},
      {"PlanResourceChange_id-1_config.json", "{\"a\":1}"},
      {"PlanResourceChange_id-2_prior_state.msgpack", "\xc0"},
      {"PlanResourceChange_id-2_proposed_new_state.msgpack",
       "\x81\xa1"
       "a\x01"},
      {"PlanResourceChange_id-2_config.json", "{\"a\":1}"},
      {"CallFunction_id-3_arguments_0.msgpack", "one"},
      {"CallFunction_id-3_arguments_1.msgpack", "two"},
      {"UpgradeResourceState_id-4_raw_state.json", "{}"},
  };
  EXPECT_EQ(files, want);
}

TEST(PayloadDump, AnUnwritableDirectoryIsLoggedNotFatal) {
  std::vector<std::string> lines;
  // The sink captures lines by reference. The vector is declared first, so it outlives the context
  // that writes to it.
  platform::log::Context ctx(std::make_shared<const platform::log::Sink>(platform::log::Levels{},
                                                                         [&](std::string_view l) {
                                                                           lines.emplace_back(l);
                                                                         }));
  tfplugin6::ValidateProviderConfig::Request request;
  request.mutable_config()->set_msgpack("\x80");
  PayloadDump("/nonexistent/dir").Write(ctx, "ValidateProviderConfig", "id", request);
  // One failed write must give exactly one log line, and Write must return normally for the test
  // to get this far.
  ASSERT_EQ(lines.size(), 1u);
  auto entry = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(entry["@level"], "error");
  EXPECT_EQ(entry["@module"], "sdk.proto");
}

// A protocol server whose every call throws: std::runtime_error, or an int for
// GetProviderSchema.
class ThrowingServer final : public ProtocolServer {
 public:
// The method name and the message name are separate parameters because they differ for
// GetMetadata, whose messages are nested in GetProviderMetadata. The override has no return
// statement and relies on Fail being noreturn.
#define THROWING_RPC(Name, Message) \
  tfplugin6::Message::Response Name(const platform::log::Context&, const tfplugin6::Message::Request&) override { Fail(); }
  THROWING_RPC(GetMetadata, GetProviderMetadata)
  THROWING_RPC(ValidateProviderConfig, ValidateProviderConfig)
  THROWING_RPC(ValidateResourceConfig, ValidateResourceConfig)
  THROWING_RPC(ValidateDataResourceConfig, ValidateDataResourceConfig)
  THROWING_RPC(UpgradeResourceState, UpgradeResourceState)
  THROWING_RPC(ConfigureProvider, ConfigureProvider)
  THROWING_RPC(ReadResource, ReadResource)
  THROWING_RPC(PlanResourceChange, PlanResourceChange)
  THROWING_RPC(ApplyResourceChange, ApplyResourceChange)
  THROWING_RPC(ImportResourceState, ImportResourceState)
  THROWING_RPC(MoveResourceState, MoveResourceState)
  THROWING_RPC(ReadDataSource, ReadDataSource)
  THROWING_RPC(ValidateEphemeralResourceConfig, ValidateEphemeralResourceConfig)
  THROWING_RPC(OpenEphemeralResource, OpenEphemeralResource)
  THROWING_RPC(RenewEphemeralResource, RenewEphemeralResource)
  THROWING_RPC(CloseEphemeralResource, CloseEphemeralResource)
  THROWING_RPC(GetFunctions, GetFunctions)
  THROWING_RPC(CallFunction, CallFunction)
  THROWING_RPC(StopProvider, StopProvider)
#undef THROWING_RPC
  tfplugin6::GetProviderSchema::Response GetProviderSchema(const platform::log::Context&,
                                                           const tfplugin6::GetProviderSchema::Request&) override {
    // An int does not derive from std::exception, so a handler for that type alone would let it
    // through.
    throw 42;
  }

 private:
  [[noreturn]] static void Fail() { throw std::runtime_error("the component blew up"); }
};

// Puts a ProviderService in front of the throwing server and collects its log lines as parsed
// JSON. The lines member must stay before service: members are destroyed in reverse order, and the
// sink writes to lines through this.
class CallBoundary : public ::testing::Test {
 protected:
  std::vector<nlohmann::json> lines;
  ProviderService service{
      std::make_unique<ThrowingServer>(),
      platform::log::Context(std::make_shared<const platform::log::Sink>(
          platform::log::Levels{}, [this](std::string_view l) { lines.push_back(nlohmann::json::parse(l)); })),
      PayloadDump()};
};

TEST_F(CallBoundary, ExceptionsBecomeErrorDiagnosticsAndErrorLogLines) {
  tfplugin6::PlanResourceChange::Request plan;
  plan.set_type_name("x_thing");
  tfplugin6::PlanResourceChange::Response planned;
  // The gRPC status stays OK although the server threw: the failure travels as a diagnostic in the
  // response. The call works here without a server context.
  EXPECT_TRUE(service.PlanResourceChange(nullptr, &plan, &planned).ok());
  ASSERT_EQ(planned.diagnostics_size(), 1);
  EXPECT_EQ(planned.diagnostics(0).severity(), tfplugin6::Diagnostic::ERROR);
  EXPECT_EQ(planned.diagnostics(0).summary(), "Unexpected Provider Error");
  EXPECT_NE(planned.diagnostics(0).detail().find("the component blew up"), std::string::npos);

  // Other levels may be logged before the failure, so the first error line is searched for instead
  // of taken by position.
  const auto error = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["@level"] == "error"; });
  ASSERT_NE(error, lines.end());
  EXPECT_EQ((*error)["@module"], "sdk.proto");
  EXPECT_EQ((*error)["tf_rpc"], "PlanResourceChange");
  EXPECT_EQ((*error)["tf_resource_type"], "x_thing");
  // Searching the dumped entry checks that the exception text is logged without fixing the key
  // that holds it.
  EXPECT_NE(error->dump().find("the component blew up"), std::string::npos);
  // The closing line of a call must be written after a failure too, and after the error line.
  EXPECT_EQ(lines.back()["@message"], "Served request");

  const tfplugin6::GetProviderSchema::Request schema_request;
  tfplugin6::GetProviderSchema::Response schema;
  // The thrown int carries no message, so only the summary is checked for this call.
  EXPECT_TRUE(service.GetProviderSchema(nullptr, &schema_request, &schema).ok());
  ASSERT_EQ(schema.diagnostics_size(), 1);
  EXPECT_EQ(schema.diagnostics(0).summary(), "Unexpected Provider Error");
}

// A failed call must hand back the state it was given, since an empty one would read as if the
// resource were gone.
TEST_F(CallBoundary, AFailedApplyOrReadKeepsTheStateTerraformSent) {
  tfplugin6::ApplyResourceChange::Request apply;
  apply.mutable_prior_state()->set_msgpack("\x81\xa2id\xa1x");
  apply.mutable_planned_state()->set_msgpack("\x81\xa2id\xa1y");
  apply.set_planned_private("p");
  tfplugin6::ApplyResourceChange::Response applied;
  EXPECT_TRUE(service.ApplyResourceChange(nullptr, &apply, &applied).ok());
  EXPECT_EQ(applied.diagnostics_size(), 1);
  // The prior state has the id "x" and the planned one "y", so the comparison tells which of them
  // came back. The private data, in contrast, comes from the planned side.
  EXPECT_EQ(applied.new_state().msgpack(), apply.prior_state().msgpack());
  EXPECT_EQ(applied.private_(), "p");

  tfplugin6::ReadResource::Request read;
  read.mutable_current_state()->set_msgpack("\x81\xa2id\xa1x");
  read.set_private_("q");
  tfplugin6::ReadResource::Response got;
  EXPECT_TRUE(service.ReadResource(nullptr, &read, &got).ok());
  EXPECT_EQ(got.diagnostics_size(), 1);
  EXPECT_EQ(got.new_state().msgpack(), read.current_state().msgpack());
  EXPECT_EQ(got.private_(), "q");
}

// These two responses have no diagnostics list. A function call reports the failure in the text of
// its error message, and StopProvider in a plain string.
TEST_F(CallBoundary, CallsWithoutDiagnosticsCarryTheErrorText) {
  const tfplugin6::CallFunction::Request call;
  tfplugin6::CallFunction::Response called;
  EXPECT_TRUE(service.CallFunction(nullptr, &call, &called).ok());
  EXPECT_NE(called.error().text().find("the component blew up"), std::string::npos);
  const tfplugin6::StopProvider::Request stop;
  tfplugin6::StopProvider::Response stopped;
  EXPECT_TRUE(service.StopProvider(nullptr, &stop, &stopped).ok());
  EXPECT_NE(stopped.error().find("the component blew up"), std::string::npos);
}

}  // namespace
