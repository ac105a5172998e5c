// Proxy selection from the standard environment variables.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "quorvane/error.h"
#include "quorvane/url.h"

namespace quorvane::internal {

struct ProxyConfig {
  std::string HTTPProxy;   // HTTP_PROXY, else http_proxy
  std::string HTTPSProxy;  // HTTPS_PROXY, else https_proxy
  std::string NoProxy;     // NO_PROXY, else no_proxy
  bool CGI = false;        // REQUEST_METHOD is set: HTTP_PROXY is not trusted

  static ProxyConfig FromEnvironment();

  // The proxy for a request URL; none for requests to localhost or a
  // loopback address, or to hosts that NoProxy names.
  [[nodiscard]] std::pair<std::optional<URL>, error> ProxyFor(const URL& request) const;
};

}  // namespace quorvane::internal
