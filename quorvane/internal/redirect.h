// Redirects of the platform's HTTP client: which replies are followed, the
// request that follows each, and the targets that are refused. Requests carry
// credentials (the token request's body, every Authorization header), so a
// redirect is followed only within the origin (scheme, host and port) of the
// caller's request, or to https on the same host, and never from https to
// http. Internal to curl_client.cpp.
#pragma once

#include <optional>

#include "quorvane/http.h"

namespace quorvane::internal {

// Redirects followed before the next one fails.
inline constexpr int kMaxRedirects = 10;

// The request that follows `reply`, which `sent` got after `followed`
// redirects of the caller's request `first`. None when the reply is handed
// back as it is: a status other than 301, 302, 303, 307 and 308, or no
// Location. 307 and 308 keep the method and the body; 303 follows as a GET
// without a body (a HEAD stays a HEAD), and so do 301 and 302 for a GET or
// HEAD. Any other request answered 301 or 302 is refused: it would reach the
// target as a GET without its body, and the GET's reply would stand for the
// write's. Headers stay as they are. A redirect that is refused gives an
// error that names its target.
std::pair<std::optional<HTTPRequest>, error> FollowRedirect(const HTTPRequest& first, const HTTPRequest& sent,
                                                            const HTTPResponse& reply, int followed);

}  // namespace quorvane::internal
