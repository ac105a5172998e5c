/*
 * Builds the two texts that a host or a user needs to reach the plug-in's Unix socket. One is a
 * line of fields split by "|"; the other wraps a JSON object in a shell assignment, so its strings
 * are escaped for JSON first and the whole object for the shell afterwards.
 */
#include "platform/server/handshake.h"

#include <nlohmann/json.hpp>

#include "platform/server/certificate.h"

namespace platform::server {
namespace {

std::string JsonString(std::string_view text) {
  // The result includes its own double quotes. Invalid UTF-8 becomes the replacement character,
  // where the default handler would throw.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The text as it may stand between single quotes in a POSIX shell.
std::string ShellSingleQuoted(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds a double-quoted ' and reopens them: a'b becomes a'"'"'b.
      out += "'\"'\"'";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string HandshakeLine(int protocol_version, std::string_view socket_path, std::string_view certificate_der,
                          bool multiplex) {
  std::string line = "1|" + std::to_string(protocol_version) + "|unix|" + std::string(socket_path) + "|grpc|" +
                     Base64NoPadding(certificate_der);
  if (multiplex) line += "|true";
  return line + "\n";
}

std::string ReattachText(std::string_view address, int protocol_version, long pid, std::string_view socket_path) {
  const std::string json = '{' + JsonString(address) +
                           ":{\"Protocol\":\"grpc\",\"ProtocolVersion\":" + std::to_string(protocol_version) +
                           ",\"Pid\":" + std::to_string(pid) +
                           ",\"Test\":true,\"Addr\":{\"Network\":\"unix\",\"String\":" + JsonString(socket_path) +
                           "}}}";
  return "Provider started. To attach Terraform CLI, set the TF_REATTACH_PROVIDERS environment variable with the "
         "following:\n\n\tTF_REATTACH_PROVIDERS='" +
         ShellSingleQuoted(json) + "'\n\n";
}

}  // namespace platform::server
