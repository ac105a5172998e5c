// What the plug-in tells its host on standard output at start: the handshake
// line, or in debug mode the reattach instructions.
#pragma once

#include <string>
#include <string_view>

namespace platform::server {

inline constexpr const char* kMagicCookieKey = "TF_PLUGIN_MAGIC_COOKIE";
inline constexpr std::string_view kMagicCookieValue =
    "d602bf8f470bc67ca7faa0386276bbdd4330efaf76d1a219cb4d6991ca9872b2";
inline constexpr std::string_view kNotAPluginText =
    "This binary is a plugin. These are not meant to be executed directly.\n"
    "Please execute the program that consumes these plugins, which will\n"
    "load any plugins automatically\n";

// "1|<version>|unix|<socket>|grpc|<certificate>" (and "|true" when
// multiplexing) and a line end; the certificate is its DER in Base64 without
// padding, empty without TLS.
[[nodiscard]] std::string HandshakeLine(int protocol_version, std::string_view socket_path,
                                        std::string_view certificate_der, bool multiplex);

// The text that tells a user how to make Terraform attach to this process.
[[nodiscard]] std::string ReattachText(std::string_view address, int protocol_version, long pid,
                                       std::string_view socket_path);

}  // namespace platform::server
