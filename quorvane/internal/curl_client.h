// The platform's HTTP client on libcurl: TLS verified against the trust
// store (trust.h), proxies from the environment (proxy.h), each redirect
// checked (redirect.h), TLS transfers on the client's transfer loop
// (transfers.h) and plain http ones on their callers' threads, easy handles
// kept in a pool.
#pragma once

#include <memory>
#include <string>

#include "quorvane/http.h"
#include "quorvane/internal/curl_library.h"

namespace quorvane::internal {

// The client over the given functions, which must outlive it: the loaded
// library, or a stand-in. Without them (null) every request fails with
// `unavailable`, why the library could not be loaded.
std::shared_ptr<HTTPClient> NewCurlHTTPClient(const CurlLibrary* lib, std::string unavailable = {});

}  // namespace quorvane::internal
