// The plug-in server's entry: serves one protocol server (protocol_server.h)
// over the plugin protocol, with the host services, for the process's life.
#pragma once

#include <optional>
#include <string>

#include "platform/server/protocol_server.h"

namespace platform::server {

struct ServeOptions {
  // Registry address host/namespace/type (tf_provider_addr, reattach JSON).
  std::string address;
  // Debug mode: no cookie check, no handshake, no TLS; print the reattach
  // text and serve until SIGINT or SIGTERM.
  bool debug = false;
  // 0 lets the server choose (6).
  int protocol_version = 0;
};

// Serves the plugin protocol until the host shuts the plug-in down through
// plugin.GRPCController/Shutdown, the process gets SIGTERM (in debug mode
// SIGINT too) or, outside debug mode, the process that started it is gone,
// and then ends the process with status 0 at once, without returning: the
// host waits for that exit.
// Returns an error text when serving fails. Started without the host's magic
// cookie (and not in debug mode), it writes the plug-in text to standard
// error and ends the process with status 1.
std::optional<std::string> Serve(const ProtocolServerFactory& factory, const ServeOptions& options);

}  // namespace platform::server
