// Serves a framework provider over the plugin protocol: the ProviderServer
// that platform::server::Serve drives.
#pragma once

#include <functional>
#include <memory>

#include "platform/framework/provider.h"
#include "platform/server/provider_server.h"

namespace platform::framework {

using ProviderFactory = std::function<std::unique_ptr<provider::Provider>()>;

// Each server made by the result holds one provider from `factory`. Its
// schemas are read once; resources, data sources and ephemeral resources are
// made afresh for every call and configured with the provider's data first.
server::ProviderServerFactory NewProtocol6Server(ProviderFactory factory);

}  // namespace platform::framework
