// Client settings and the server URLs of the operations.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvane/context.h"
#include "quorvane/error.h"
#include "quorvane/http.h"

namespace quorvane {

using ServerVariableValues = std::map<std::string, std::string>;

struct ServerVariable {
  std::string Description;
  std::string DefaultValue;             // used when the context gives no value
  std::vector<std::string> EnumValues;  // the allowed values; empty allows any
};

struct ServerConfiguration {
  std::string URL;  // base URL, with {variable} placeholders
  std::string Description;
  std::map<std::string, ServerVariable> Variables;
};

struct ServerConfigurations : std::vector<ServerConfiguration> {
  using std::vector<ServerConfiguration>::vector;
  // The URL of the entry at `index` with its placeholders filled.
  [[nodiscard]] std::pair<std::string, error> URL(int index, const ServerVariableValues* variables) const;
};

struct Configuration {
  std::string Host;                                  // when set, replaces the host (and port) of every request URL
  std::string Scheme;                                // when set, replaces the scheme of every request URL
  std::map<std::string, std::string> DefaultHeader;  // added to every request, after all others
  std::string UserAgent;
  bool Debug = false;  // log every request and reply, credentials left out
  ServerConfigurations Servers;
  std::map<std::string, ServerConfigurations> OperationServers;  // by operation key
  std::shared_ptr<quorvane::HTTPClient> HTTPClient;              // null: the platform's default client

  void AddDefaultHeader(std::string name, std::string value);
  [[nodiscard]] std::pair<std::string, error> ServerURL(int index, const ServerVariableValues* variables) const;
  // The base URL of one operation ("TokensAPIService.RequestToken"); a nil
  // context takes server 0 with its defaults.
  [[nodiscard]] std::pair<std::string, error> ServerURLWithContext(const Context& ctx,
                                                                   std::string_view operation) const;
};

// The default configuration: no host or scheme override, the client's user
// agent, one placeholder server on the loopback host.
std::shared_ptr<Configuration> NewConfiguration();

// Readers of the server overrides that a context may carry.
std::pair<int, error> getServerIndex(const Context& ctx);
std::pair<int, error> getServerOperationIndex(const Context& ctx, std::string_view operation);
std::pair<std::optional<ServerVariableValues>, error> getServerVariables(const Context& ctx);
std::pair<std::optional<ServerVariableValues>, error> getServerOperationVariables(const Context& ctx,
                                                                                  std::string_view operation);

}  // namespace quorvane
