// terraform-provider-fwtest: the test-only provider as a plug-in. Its
// objects live in the directory named by FWTEST_STATE_DIR, since Terraform
// starts a new process for each phase.
#include <cstdlib>
#include <iostream>

#include "platform/framework/protocol_server_factory.h"
#include "platform/server/serve.h"
#include "tests/framework/fwtest/provider.h"

int main() {
  const char* dir = std::getenv("FWTEST_STATE_DIR");
  const auto error = platform::server::Serve(
      platform::framework::NewProtocolServerFactory(fwtest::NewProvider(dir != nullptr ? dir : ".")),
      {.address = fwtest::kAddress});
  if (error) {
    std::cerr << *error << "\n";
    return 1;
  }
  return 0;
}
