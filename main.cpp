// terraform-provider-quorvane: the plug-in that Terraform starts.
#include <string>

#include "internal/provider/provider.h"
#include "platform/cli/flags.h"
#include "platform/cli/log_line.h"
#include "platform/framework/protocol_server_factory.h"
#include "platform/server/serve.h"

namespace {
// This build's version; set by the build.
const std::string version = QUORVANE_VERSION;
}  // namespace

int main(int argc, char** argv) {
  platform::cli::FlagSet flags(argc > 0 ? argv[0] : "terraform-provider-quorvane");
  const bool& debug = flags.Bool("debug", false, "set to true to run the provider with support for debuggers");
  flags.ParseOrExit(argc, argv);

  auto err = platform::server::Serve(platform::framework::NewProtocolServerFactory(internal::provider::New(version)),
                                     {.address = QUORVANE_REGISTRY_ADDRESS, .debug = debug, .protocol_version = 0});
  if (err) platform::cli::Fatal(*err);
  return 0;
}
