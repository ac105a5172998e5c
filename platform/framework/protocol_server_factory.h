// What a plug-in's entry point serves a framework provider with: the
// protocol server factory that platform::server::Serve (server/serve.h)
// drives, whose servers answer each call through the framework. Only the
// entry point includes it; components include framework.h, which brings no
// protocol message.
#pragma once

#include "platform/framework/provider.h"
#include "platform/server/protocol_server.h"

namespace platform::framework {

// Each server made by the result holds one provider from `factory`. Its
// schemas are read once; resources, data sources and ephemeral resources are
// made afresh for every call and configured with the provider's data first.
server::ProtocolServerFactory NewProtocolServerFactory(ProviderFactory factory);

}  // namespace platform::framework
