// quorvane_stream under the real terraform: ports are the server's to check.
#include "tests/provider/server_fixture.h"

namespace acceptance {
namespace {

TEST_F(ServerAcceptance, StreamPortsAreCheckedByTheServer) {
  Config(R"(
resource "quorvane_stream" "s" {
  incoming_port   = 70000
  forwarding_host = "backend"
  forwarding_port = 80
}
)");
  Tf({"plan"});
  const std::string err = Fails({"apply", "-auto-approve"});
  EXPECT_NE(err.find("Unable to create stream, got error: 400 Bad Request"), std::string::npos) << err;
  EXPECT_TRUE(Call("GET", "/api/nginx/streams").empty());
  EXPECT_TRUE(StateOf("quorvane_stream.s").is_null());
}

}  // namespace
}  // namespace acceptance
