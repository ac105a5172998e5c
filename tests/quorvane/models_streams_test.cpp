// Stream records: the reply with its expansions, decoded and written again;
// the two bodies with their forwarding-host wrapper.
#include <gtest/gtest.h>

#include "quorvane/model_create_stream_request.h"
#include "quorvane/model_get_streams_200_response_inner.h"
#include "quorvane/model_update_stream_request.h"
#include "tests/quorvane/models_cases.h"

namespace {

using namespace quorvane;
using namespace models;

// Runs stream records through decoding and writing, with most of the attention on members held in
// wrappers: the forwarding host, the certificate id and the expanded certificate. Rows patch
// kStream and expect either a patched kStreamOut, which lists the same members in alphabetical
// order, or an error text. The create and update bodies are then built in code and written, and
// afterwards decoded from text, to show where the two forms part over a missing or null host. A
// wrapper can be empty in memory without complaint; the error comes when it is written.
const std::string kStream =
    R"({"id":21,"created_on":"2024-07-01 10:00:00","modified_on":"2024-07-01 10:00:00","owner_user_id":1,)"
    R"("incoming_port":9000,"forwarding_host":"10.0.0.7","forwarding_port":22,"tcp_forwarding":true,)"
    R"("udp_forwarding":false,"enabled":true,"certificate_id":0,"meta":{}})";
const std::string kStreamOut =
    R"({"certificate_id":0,"created_on":"2024-07-01 10:00:00","enabled":true,"forwarding_host":"10.0.0.7",)"
    R"("forwarding_port":22,"id":21,"incoming_port":9000,"meta":{},"modified_on":"2024-07-01 10:00:00",)"
    R"("owner_user_id":1,"tcp_forwarding":true,"udp_forwarding":false})";

TEST(StreamModels, ReplyDecodesAndIsWrittenAgain) {
  const std::string forwardingHost = "GetStreams200ResponseInnerForwardingHost";
  // Null has two outcomes. For owner, certificate and certificate_id it means absent, so the key
  // is missing from the output, while for forwarding_host it ends in an error. A certificate id of
  // 1.5 fits neither the integer nor the string. An empty certificate object gives the
  // empty-wrapper error, but a full one with the provider "custom" gives the one-of error, so the
  // two must not be merged. A missing email inside owner fails the whole stream, and when enabled
  // and meta are both absent, enabled is named.
  models::Run<GetStreams200ResponseInner>(
      kStream,
      {
          {kStream, kStreamOut},
          {Patch(kStream, {{"owner", models::kOwner}, {"certificate", models::kCertificate}}),
           Patch(kStreamOut, {{"certificate", models::kCertificateOut}, {"owner", models::kOwnerOut}})},
          {Patch(kStream, {{"owner", "null"}, {"certificate", "null"}}), kStreamOut},
          // certificate_id is optional here.
          {Patch(kStream, {}, {"certificate_id"}), Patch(kStreamOut, {}, {"certificate_id"})},
          {Patch(kStream, {{"certificate_id", "null"}}), Patch(kStreamOut, {}, {"certificate_id"})},
          {Patch(kStream, {{"certificate_id", R"("abc")"}}), Patch(kStreamOut, {{"certificate_id", R"("abc")"}})},
          {Patch(kStream, {{"certificate_id", "1.5"}}), AnyOfFailed("GetProxyHosts200ResponseInnerCertificateId")},
          // forwarding_host is held by value: null leaves an empty wrapper.
          {Patch(kStream, {{"forwarding_host", "null"}}), EmptyWrapper(forwardingHost)},
          {Patch(kStream, {{"forwarding_host", "5"}}), AnyOfFailed(forwardingHost)},
          {Patch(kStream, {{"forwarding_host", "{}"}}), AnyOfFailed(forwardingHost)},
          {Patch(kStream, {{"forwarding_host", R"(["a"])"}}), AnyOfFailed(forwardingHost)},
          {Patch(kStream, {{"certificate", "{}"}}), EmptyWrapper("GetProxyHosts200ResponseInnerCertificate")},
          {Patch(kStream, {{"certificate", Patch(models::kCertificate, {{"provider", R"("custom")"}})}}),
           OneOfFailed("GetProxyHosts200ResponseInnerCertificate")},
          {Patch(kStream, {{"owner", Patch(models::kOwner, {}, {"email"})}}), Missing("email")},
          {Patch(kStream, {}, {"enabled", "meta"}), Missing("enabled")},
          {Patch(kStream, {{"incoming_port", R"("9000")"}}),
           "json: cannot unmarshal string into field GetStreams200ResponseInner.incoming_port of type int64"},
      });
}

TEST(StreamModels, BodiesAreWrittenWithTheirForwardingHost) {
  GetStreams200ResponseInnerForwardingHost host;
  // Choosing the alternative means assigning its member; until then the wrapper is empty. The same
  // host serves two of the bodies below.
  host.String = "10.0.0.7";
  auto create = NewCreateStreamRequest(9000, host, 22);
  // Construction accepts a wrapper with no member set. The failure appears on writing, where the
  // expected result is the error text alone, even though both ports and meta are filled in.
  auto noHost = NewCreateStreamRequest(9000, GetStreams200ResponseInnerForwardingHost{}, 22);
  noHost->SetMeta(Object{});
  auto full = NewCreateStreamRequest(1, host, 2);
  full->SetTcpForwarding(true);
  // False is set on purpose: udp_forwarding must be written as false, while the first body, which
  // never sets it, leaves the key out.
  full->SetUdpForwarding(false);
  GetProxyHosts200ResponseInnerCertificateId certificate;
  // An integer id is written bare, giving "certificate_id":4 in the expected text.
  certificate.Int64 = 4;
  full->SetCertificateId(certificate);
  full->SetMeta(Object{});
  auto update = NewUpdateStreamRequest();
  auto port = NewUpdateStreamRequest();
  // A partial update carries just what was set: port is written as one key, and the untouched
  // update as {}.
  port->SetForwardingPort(2222);

  const std::pair<std::string, std::string> cases[] = {
      {models::Written(*create), R"({"forwarding_host":"10.0.0.7","forwarding_port":22,"incoming_port":9000})"},
      {models::Written(*noHost), EmptyWrapper("GetStreams200ResponseInnerForwardingHost")},
      {models::Written(*full),
       R"({"certificate_id":4,"forwarding_host":"10.0.0.7","forwarding_port":2,"incoming_port":1,"meta":{},)"
       R"("tcp_forwarding":true,"udp_forwarding":false})"},
      {models::Written(*update), "{}"},
      {models::Written(*port), R"({"forwarding_port":2222})"},
  };
  // Errors are compared as text too, since Written gives back either the JSON or the error
  // message; that lets the noHost row sit in the same table.
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(StreamModels, BodiesDecodeByTheirForms) {
  const std::string body = R"({"incoming_port":1,"forwarding_host":"h","forwarding_port":2})";
  const std::string bodyOut = R"({"forwarding_host":"h","forwarding_port":2,"incoming_port":1})";
  // The host is required for creation and held by value, so null decodes to an empty wrapper that
  // then cannot be written. With both incoming_port and forwarding_host absent, the error names
  // incoming_port.
  models::Run<CreateStreamRequest>(
      body, {
                {body, bodyOut},
                {Patch(body, {{"forwarding_host", "null"}}), EmptyWrapper("GetStreams200ResponseInnerForwardingHost")},
                {Patch(body, {}, {"incoming_port", "forwarding_host"}), Missing("incoming_port")},
            });
  // In an update the host is optional: null removes it, leaving the two ports. A value that is
  // present must still fit the wrapper, so the number 1 is refused here just as 5 is in the reply.
  models::Run<UpdateStreamRequest>(
      body, {
                {Patch(body, {{"forwarding_host", "null"}}), R"({"forwarding_port":2,"incoming_port":1})"},
                {Patch(body, {{"forwarding_host", "1"}}), AnyOfFailed("GetStreams200ResponseInnerForwardingHost")},
            });
}

}  // namespace
