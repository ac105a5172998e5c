/*
 * Holds the server's state and the path that requests take through it. The pre-routing handler
 * counts a request, waits the set latency, records it, takes a matching planted fault and checks
 * the bearer token. The route then runs, and the post-routing handler completes the record and
 * applies a fault that had to wait for execution. The two handlers pass entries to each other in
 * unread_ and executing_, keyed by the client's address and port. Objects live in one Collection
 * for each area name, each with its own lock. Bind must succeed before Listen is called.
 */
#include "testserver/server.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

namespace testserver {

namespace {

// Counts accepted connections: each one is one task of the server's pool.
class CountingQueue : public httplib::TaskQueue {
 public:
  CountingQueue(std::atomic<std::uint64_t>& counter, size_t threads) : counter_(counter), pool_(threads) {}
  void enqueue(std::function<void()> fn) override {
    // Counted on arrival, so connections that still wait for a free worker are included. A
    // kept-alive connection counts once, however many requests it carries.
    ++counter_;
    pool_.enqueue(std::move(fn));
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  std::atomic<std::uint64_t>& counter_;
  httplib::ThreadPool pool_;
};

// strftime has no fractions of a second, so the milliseconds are added apart: 1700000000123 splits
// into 1700000000 and 123 and gives "2023-11-14T22:13:20.123Z". gmtime_r fills a local tm, as
// gmtime's shared one could be overwritten by another worker.
std::string FormatTime(std::chrono::system_clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms % 1000));
  return out;
}

// The socket of the connection that carries a request. The library hands
// its handlers none, so it is found among the process's sockets by the
// connection's two ports.
int ConnectionSocket(const httplib::Request& req) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), last; !ec && it != last; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    // Descriptors that are not sockets fail getsockname, and the listening socket has no peer and
    // fails getpeername. Only IPv4 sockets can match.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || local.sin_family != AF_INET ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
      continue;
    }
    if (ntohs(local.sin_port) == req.local_port && ntohs(peer.sin_port) == req.remote_port) return fd;
  }
  return -1;
}

// Serves as the message of error replies without a body and as the reason in the status line that
// Deliver writes. A status not listed, such as 500, reads "Error".
std::string Phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    default: return "Error";
  }
}

json UserRecord(std::int64_t id, const Credentials& c, const std::string& now) {
  const std::string name = c.email.substr(0, c.email.find('@'));
  return json{{"id", id},
              {"created_on", now},
              {"modified_on", now},
              {"is_disabled", false},
              {"email", c.email},
              {"name", name},
              {"nickname", name},
              {"avatar", ""},
              {"roles", id == 1 ? json::array({"admin"}) : json::array()},
              {"permissions",
               {{"visibility", "all"},
                {"access_lists", "manage"},
                {"dead_hosts", "manage"},
                {"proxy_hosts", "manage"},
                {"redirection_hosts", "manage"},
                {"streams", "manage"},
                {"certificates", "manage"}}}};
}

}  // namespace

std::string Timestamp(std::chrono::system_clock::time_point t) { return FormatTime(t); }

std::string NewToken() {
  static const char hex[] = "0123456789abcdef";
  std::random_device rd;
  std::string token;
  // 32 random bytes become 64 hex digits: the byte 0xa7 gives 'a' from its high four bits and '7'
  // from its low four.
  for (int i = 0; i < 32; ++i) {
    const unsigned b = rd() & 0xff;
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

// The server's members overwrite any of the same name in the object. The lock is held from reading
// next_ to raising it, so two creates cannot get the same id, and a deleted object's id is not
// given out again.
json Collection::Create(json object, std::int64_t owner) {
  std::lock_guard lock(mu_);
  const std::string now = Timestamp();
  object["id"] = next_;
  object["created_on"] = now;
  object["modified_on"] = now;
  object["owner_user_id"] = owner;
  if (!object.contains("meta")) object["meta"] = json::object();
  objects_[next_++] = object;
  return object;
}

// Returns a copy made under the lock, so callers can change or expand it without touching the
// stored object.
std::optional<json> Collection::Get(std::int64_t id) const {
  std::lock_guard lock(mu_);
  const auto it = objects_.find(id);
  if (it == objects_.end()) return std::nullopt;
  return it->second;
}

std::vector<json> Collection::List() const {
  std::lock_guard lock(mu_);
  std::vector<json> out;
  out.reserve(objects_.size());
  for (const auto& [id, object] : objects_) out.push_back(object);
  return out;
}

// Merges at the top level only: a changed "meta" replaces the stored one as a whole. Changes to
// id, created_on and owner_user_id are dropped silently, so {"id": 9, "enabled": true} on object 3
// only enables it. Even empty changes renew modified_on.
std::optional<json> Collection::Update(std::int64_t id, const json& changes) {
  std::lock_guard lock(mu_);
  const auto it = objects_.find(id);
  if (it == objects_.end()) return std::nullopt;
  for (const auto& [key, value] : changes.items()) {
    if (key != "id" && key != "created_on" && key != "owner_user_id") it->second[key] = value;
  }
  it->second["modified_on"] = Timestamp();
  return it->second;
}

bool Collection::Delete(std::int64_t id) {
  std::lock_guard lock(mu_);
  return objects_.erase(id) > 0;
}

Server::Server(Options options) : options_(std::move(options)) {
  const std::string now = Timestamp();
  for (size_t i = 0; i < options_.users.size(); ++i) {
    // The user at index i has the id i + 1. User and Authenticate count on this, so users_ has to
    // keep the order of options_.users.
    users_.push_back(UserRecord(static_cast<std::int64_t>(i + 1), options_.users[i], now));
  }
  // A disabled user without credentials, so that there is always a user
  // besides the caller.
  json viewer = UserRecord(static_cast<std::int64_t>(users_.size() + 1), Credentials{"viewer@example.com", ""}, now);
  viewer["is_disabled"] = true;
  // With no users configured this record has the id 1, for which UserRecord gives the admin role,
  // so the roles are cleared in any case.
  viewer["roles"] = json::array();
  for (auto& [area, level] : viewer["permissions"].items()) level = area == "visibility" ? "user" : "view";
  users_.push_back(std::move(viewer));
  // The library takes ownership of the queue. A kept-alive connection holds its worker between
  // requests, so 64 threads mean 64 connections served at a time; further ones wait until one
  // closes or has been idle for the timeout set below.
  http_.new_task_queue = [this] { return new CountingQueue(connections_, 64); };
  http_.set_keep_alive_max_count(1000000);
  http_.set_keep_alive_timeout(60);
  // Headers and body go out in separate writes; without this each reply on a
  // kept-alive connection waits for the client's delayed acknowledgement.
  http_.set_tcp_nodelay(true);

  // Every /api route but the token request needs a valid bearer token.
  http_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Control requests skip everything below: they are not counted, delayed, recorded or failed,
    // and need no token.
    if (req.path.rfind("/__test/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
    ++requests_;
    // Loaded once, so the test and the sleep use the same value even if another request changes
    // the latency in between.
    if (const auto ms = latencyMs_.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    {
      std::lock_guard lock(seenMu_);
      // The size before push_back is the index of the new entry. An index stays valid while other
      // requests append. A connection handles one request at a time, so its address and port are
      // enough as a key.
      unread_[{req.remote_addr, req.remote_port}] = seen_.size();
      seen_.push_back({req.method + " " + req.path, "", req.get_header_value("User-Agent")});
    }
    if (auto fault = TakeFault(req)) {
      std::this_thread::sleep_for(fault->delay);
      // A fault with execute is kept for the post-routing handler, and the request goes on to the
      // token check and its route. Otherwise the reply is made here and the route never runs.
      if (fault->execute) {
        std::lock_guard lock(faultsMu_);
        executing_[{req.remote_addr, req.remote_port}] = std::move(*fault);
      } else {
        Answer(res, *fault);
        Deliver(req, res, *fault);
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    // rfind with position 0 tests for a prefix. "/api" itself is compared apart, so that a path
    // such as "/apidocs" does not count as part of the API.
    const bool api = req.path == "/api" || req.path.rfind("/api/", 0) == 0;
    const bool tokenRequest = req.method == "POST" && req.path == "/api/tokens";
    if (api && !tokenRequest && !UserOf(req)) {
      Fail(res, 401, "Unauthorized");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // The body of the request, which is read after the pre-routing handler,
  // and the reply of an executed request, as its fault replaces it. This runs
  // once the reply's headers are complete.
  http_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(seenMu_);
      // Control requests have no entry here. Until this point /__test/bodies shows an empty body
      // for the request.
      if (const auto it = unread_.find({req.remote_addr, req.remote_port}); it != unread_.end()) {
        seen_[it->second].body = req.body;
        unread_.erase(it);
      }
    }
    // Moved out of the map so that the lock is released before Deliver writes to the socket; a
    // slow client then does not hold up other requests' faults.
    std::optional<Fault> fault;
    {
      std::lock_guard lock(faultsMu_);
      const auto it = executing_.find({req.remote_addr, req.remote_port});
      if (it == executing_.end()) return;
      fault = std::move(it->second);
      executing_.erase(it);
    }
    // For Truncate and Drop the route's own reply stays in res, so Truncate sends half of the real
    // body.
    if (fault->reply == Fault::Reply::Answer) {
      res.headers.erase("Content-Type");
      // The library has set the length of the route's body by now, and set_header adds a header
      // instead of replacing one. Without the erase the reply would carry two lengths.
      res.headers.erase("Content-Length");
      Answer(res, *fault);
      res.set_header("Content-Length", std::to_string(res.body.size()));
    }
    Deliver(req, res, *fault);
  });
  http_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Runs for error replies in general, so the test for an empty body keeps the messages that
    // routes wrote with Fail. A path without a route gets "Not Found".
    if (res.body.empty()) Fail(res, res.status, Phrase(res.status));
  });
  // Exceptions from handlers end here, such as the type error that the JSON library throws when
  // /__test/fail gets a text as its "status".
  http_.set_exception_handler([](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
    Fail(res, 500, "Internal Error");
  });
  http_.Get("/__test/stats", [this](const httplib::Request&, httplib::Response& res) {
    // Requests under /__test/ are not in the first number, but the connections that carry them are
    // in the second.
    Reply(res, 200, json{{"requests", requests_.load()}, {"connections", connections_.load()}});
  });
  // ["POST /api/tokens", "GET /api/nginx/certificates/1", ...]: the method
  // and path (without the query) of every request so far, in arrival order.
  http_.Get("/__test/requests", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(seenMu_);
    json list = json::array();
    for (const Seen& seen : seen_) list.push_back(seen.request);
    Reply(res, 200, list);
  });
  // [{"request": "POST /api/nginx/streams", "body": "{...}\n", "agent":
  // "..."}, ...]: the same requests with their bodies as they came, byte for
  // byte (but bytes that are not UTF-8, which JSON texts cannot hold), and
  // their User-Agent headers.
  http_.Get("/__test/bodies", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(seenMu_);
    json list = json::array();
    for (const Seen& seen : seen_) {
      list.push_back({{"request", seen.request}, {"body", seen.body}, {"agent", seen.agent}});
    }
    res.status = 200;
    // Not sent through Reply, whose plain dump() throws on text that is not UTF-8.
    res.set_content(list.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
  });

  // {"ms": 20}: every later request outside /__test/ waits that long
  // before it is handled, as behind a distant server; 0 ends the wait.
  http_.Post("/__test/latency", [this](const httplib::Request& req, httplib::Response& res) {
    const auto body = Body(req, res);
    if (!body) return;
    if (!body->is_object() || !(*body)["ms"].is_number_integer() || (*body)["ms"].get<std::int64_t>() < 0) {
      Fail(res, 400, "ms must be a whole number of milliseconds, 0 or more");
      return;
    }
    latencyMs_ = (*body)["ms"].get<std::int64_t>();
    Reply(res, 200, true);
  });

  // {"method": "PUT", "path": "/api/nginx/proxy-hosts/1", "status": 500,
  //  "count": 1, "body": "...", "execute": false, "reply": "answer",
  //  "location": "...", "delay_ms": 0}: the next `count` such requests fail,
  // after waiting delay_ms, with the status and the error object, or with the
  // raw body when given, and with the Location header when given. With
  // "execute" they are executed first and then get that reply instead of
  // their own. "reply" "truncate" sends the reply's head and half its body,
  // then closes the connection; "drop" closes it without a reply.
  http_.Post("/__test/fail", [this](const httplib::Request& req, httplib::Response& res) {
    const auto body = Body(req, res);
    if (!body) return;
    // value() throws on anything but an object, so is_object() is tested first. A missing path
    // yields null and is refused like any other value that is not a string.
    if (!body->is_object() || !body->value("path", json()).is_string()) {
      Fail(res, 400, "path is required");
      return;
    }
    static const std::map<std::string, Fault::Reply> replies{
        {"answer", Fault::Reply::Answer}, {"truncate", Fault::Reply::Truncate}, {"drop", Fault::Reply::Drop}};
    const auto reply = replies.find(body->value("reply", std::string("answer")));
    if (reply == replies.end()) {
      Fail(res, 400, "reply must be answer, truncate or drop");
      return;
    }
    // Filled by position, so the values must follow the order of Fault's fields. An empty method
    // matches every method.
    Fault fault{body->value("method", std::string()),
                (*body)["path"],
                body->value("status", 500),
                std::nullopt,
                std::nullopt,
                body->value("count", 1),
                body->value("execute", false),
                reply->second};
    if (body->contains("body")) fault.body = (*body)["body"].get<std::string>();
    if (body->contains("location")) fault.location = (*body)["location"].get<std::string>();
    fault.delay = std::chrono::milliseconds(body->value("delay_ms", std::int64_t{0}));
    std::lock_guard lock(faultsMu_);
    // Added at the end, and TakeFault searches from the front, so of several matching faults the
    // one planted first is used up first.
    faults_.push_back(std::move(fault));
    Reply(res, 200, true);
  });

  // These functions and the handlers above keep a reference or pointer to this Server, so it must
  // stay at its address while it serves.
  AddTokenRoutes(*this);
  AddPublicRoutes(*this);
  AddProxyHostRoutes(*this);
  AddDeadHostRoutes(*this);
  AddRedirectionHostRoutes(*this);
  AddStreamRoutes(*this);
  AddAccessListRoutes(*this);
  AddCertificateRoutes(*this);
  AddUserRoutes(*this);
  AddSettingRoutes(*this);
  AddReportRoutes(*this);
}

// Returns the port in use, or -1 when binding fails. Calling listen again on a socket that already
// listens only changes the length of its queue.
int Server::Bind() {
  const int port = options_.port == 0 ? http_.bind_to_any_port("127.0.0.1")
                                      : (http_.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
  // A longer queue of pending connections than the library's, for bursts of
  // concurrent clients.
  if (port > 0) ::listen(http_.ListeningSocket(), SOMAXCONN);
  return port;
}

// Blocks the calling thread until Stop is called from another one.
void Server::Listen() { http_.listen_after_bind(); }

void Server::Stop() { http_.stop(); }

// An unknown email and a wrong secret give the same empty result. If an email is configured twice
// with different secrets, each pair logs in as its own user.
std::optional<json> Server::Authenticate(const std::string& email, const std::string& secret) const {
  for (size_t i = 0; i < options_.users.size(); ++i) {
    const Credentials& c = options_.users[i];
    if (c.email == email && c.secret == secret) return User(static_cast<std::int64_t>(i + 1));
  }
  return std::nullopt;
}

std::optional<json> Server::User(std::int64_t id, bool withPermissions) const {
  // The test for id < 1 comes first because a negative id would become a huge number in the cast.
  // users_ is read without a lock, so it must not change while requests are served.
  if (id < 1 || static_cast<size_t>(id) > users_.size()) return std::nullopt;
  json user = users_[static_cast<size_t>(id - 1)];
  if (!withPermissions) user.erase("permissions");
  return user;
}

std::vector<json> Server::Users(bool withPermissions) const {
  std::vector<json> out;
  out.reserve(users_.size());
  for (size_t i = 0; i < users_.size(); ++i) {
    if (auto user = User(static_cast<std::int64_t>(i + 1), withPermissions)) out.push_back(std::move(*user));
  }
  return out;
}

// Creates the collection on first use, so a misspelled name gives an empty collection and no
// error. The lock covers the lookup only; the reference is used after it, which needs a container
// that leaves its elements in place as it grows.
Collection& Server::Area(const std::string& name) {
  std::lock_guard lock(areasMu_);
  return areas_.try_emplace(name).first->second;
}

std::optional<Server::Fault> Server::TakeFault(const httplib::Request& req) {
  std::lock_guard lock(faultsMu_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!it->method.empty() && it->method != req.method) continue;
    // A trailing '*' makes the path a prefix: "/api/nginx/streams*" matches
    // "/api/nginx/streams/4", and "*" alone matches every path.
    const bool prefix = !it->path.empty() && it->path.back() == '*';
    const bool matches = prefix ? req.path.rfind(it->path.substr(0, it->path.size() - 1), 0) == 0
                                : req.path == it->path;
    if (!matches) continue;
    // Copied before the erase below destroys the entry. A count of 2 serves two requests and is
    // removed with the second; a count of 0 still serves one.
    Fault taken = *it;
    if (--it->count <= 0) faults_.erase(it);
    return taken;
  }
  return std::nullopt;
}

void Server::Answer(httplib::Response& res, const Fault& fault) {
  if (fault.location) res.set_header("Location", *fault.location);
  // No body means the usual error object, while a body that is given but empty means a reply
  // without content. That is why the body is optional and not a plain string.
  if (!fault.body) {
    Fail(res, fault.status, "Injected failure");
    return;
  }
  res.status = fault.status;
  res.body.clear();
  if (!fault.body->empty()) res.set_content(*fault.body, "application/json; charset=utf-8");
}

void Server::Deliver(const httplib::Request& req, const httplib::Response& res, const Fault& fault) {
  if (fault.reply == Fault::Reply::Answer) return;
  // The descriptor belongs to the library, so it is shut down below and not closed: a closed
  // number could be reused for another connection while the library still holds it. If no socket
  // is found, the reply goes out as usual.
  const int fd = ConnectionSocket(req);
  if (fd < 0) return;
  if (fault.reply == Fault::Reply::Truncate) {
    // The full length is announced; a reply without a body announces one byte.
    std::string raw = "HTTP/1.1 " + std::to_string(res.status) + " " + Phrase(res.status) + "\r\n";
    httplib::Headers headers = res.headers;
    headers.erase("Content-Length");
    for (const auto& [name, value] : headers) raw.append(name).append(": ").append(value).append("\r\n");
    // A body of 10 bytes is announced as 10 and sent as 5, so the client waits for bytes that
    // never come. An empty body is announced as 1 for the same effect.
    raw += "Content-Length: " + std::to_string(std::max<size_t>(res.body.size(), 1)) + "\r\n\r\n";
    raw += res.body.substr(0, res.body.size() / 2);
    // send may take only part of the data, so it is repeated from where it stopped. MSG_NOSIGNAL
    // turns a closed connection into an error result instead of a signal.
    for (size_t sent = 0; sent < raw.size();) {
      const ssize_t n = ::send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }
  // The library's own write of the reply then fails, and it closes the
  // connection.
  ::shutdown(fd, SHUT_RDWR);
}

json Server::IssueToken(std::int64_t userId) {
  const auto expires = std::chrono::system_clock::now() + std::chrono::seconds(options_.tokenSeconds);
  const std::string token = NewToken();
  std::lock_guard lock(mu_);
  sessions_[token] = Session{userId, expires};
  return json{{"expires", FormatTime(expires)}, {"token", token}};
}

// The prefix is compared with its case and its space, 7 characters in all, and the rest is the
// token. Unknown and expired tokens give the same empty result.
std::optional<std::int64_t> Server::UserOf(const httplib::Request& req) const {
  const std::string auth = req.get_header_value("Authorization");
  if (auth.rfind("Bearer ", 0) != 0) return std::nullopt;
  std::lock_guard lock(mu_);
  const auto it = sessions_.find(auth.substr(7));
  if (it == sessions_.end() || it->second.expires < std::chrono::system_clock::now()) return std::nullopt;
  return it->second.user;
}

void Server::Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Gives every error the same shape, such as {"error": {"code": 404, "message": "Not Found"}}.
void Server::Fail(httplib::Response& res, int status, const std::string& message) {
  Reply(res, status, json{{"error", {{"code", status}, {"message", message}}}});
}

std::optional<json> Server::Body(const httplib::Request& req, httplib::Response& res) {
  // The last argument turns exceptions off, so bad or empty input comes back as a discarded value.
  // Any valid JSON passes, also a number or null, so callers must test for an object themselves.
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded()) {
    Fail(res, 400, "Invalid JSON body");
    return std::nullopt;
  }
  return body;
}

// An empty list means that nothing was asked for; no value means that the 400 is already written.
// "owner,certificate" gives two names, and a trailing comma adds none, but an empty name between
// two commas is refused unless allowed holds it.
std::optional<std::vector<std::string>> Server::Expansions(const httplib::Request& req, httplib::Response& res,
                                                           const std::vector<std::string>& allowed) {
  std::vector<std::string> names;
  if (!req.has_param("expand")) return names;
  std::stringstream in(req.get_param_value("expand"));
  for (std::string name; std::getline(in, name, ',');) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      Fail(res, 400, "unknown expansion \"" + name + "\"");
      return std::nullopt;
    }
    names.push_back(name);
  }
  return names;
}

std::optional<std::int64_t> Server::PathId(const httplib::Request& req) {
  try {
    // stoll throws when the digits do not fit, as with 99999999999999999999, so the route's \d+
    // alone does not ensure a usable id.
    return std::stoll(req.matches[1]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace testserver
