// quorvane_redirection_host under the real terraform: its validators.
#include "tests/provider/server_fixture.h"

namespace acceptance {
namespace {

// Validators reject bad values at plan time, each on its own attribute, and
// nothing reaches the server.
TEST_F(ServerAcceptance, RedirectionCodeAndSchemeAreCheckedAtPlanTime) {
  Config(R"(
resource "quorvane_redirection_host" "r" {
  domain_names        = ["old.example"]
  forward_domain_name = "new.example"
  forward_http_code   = 305
  forward_scheme      = "ftp"
}
)");
  const auto before = server.ReadStats().requests;
  const std::string err = Fails({"plan"});
  for (const char* expected : {
           "Attribute forward_http_code value must be one of: 300, 301, 302, 303, 307, 308, got: 305.",
           "Attribute forward_scheme value must be one of: \"auto\", \"http\", \"https\", got: \"ftp\".",
           "forward_http_code   = 305",
           "forward_scheme      = \"ftp\"",
       }) {
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
  }
  // The token request of the provider's configuration is all.
  EXPECT_LE(server.ReadStats().requests - before, 1U);
  EXPECT_TRUE(Call("GET", "/api/nginx/redirection-hosts").empty());
}

}  // namespace
}  // namespace acceptance
