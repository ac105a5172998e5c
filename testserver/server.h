// The local Quorvane test server: users, bearer tokens, and one file per API
// area adding its routes and its in-memory store.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testserver {

using json = nlohmann::json;

struct Credentials {
  std::string email;
  std::string secret;
};

struct Options {
  int port = 0;
  std::vector<Credentials> users;
  std::int64_t major = 1, minor = 0, revision = 0;
  std::int64_t tokenSeconds = 86400;
};

// The time as the server writes it: "2024-05-01T12:00:00.000Z".
std::string Timestamp(std::chrono::system_clock::time_point t = std::chrono::system_clock::now());
// A fresh random token.
std::string NewToken();

// Objects of one area: ids from 1, creation and change times, the owner.
class Collection {
 public:
  // Stores a new object: the given members plus id, created_on, modified_on
  // and owner_user_id (meta defaults to {}).
  json Create(json object, std::int64_t owner);
  [[nodiscard]] std::optional<json> Get(std::int64_t id) const;
  [[nodiscard]] std::vector<json> List() const;
  // Merges the given members into the object; none when it does not exist.
  std::optional<json> Update(std::int64_t id, const json& changes);
  bool Delete(std::int64_t id);

 private:
  mutable std::mutex mu_;
  std::int64_t next_ = 1;
  std::map<std::int64_t, json> objects_;
};

// The HTTP server, with access to its listening socket.
class HttpServer : public httplib::Server {
 public:
  [[nodiscard]] int ListeningSocket() const { return svr_sock_; }
};

class Server {
 public:
  explicit Server(Options options);

  // Binds 127.0.0.1 at the configured port (0: a free one); the port or -1.
  int Bind();
  // Serves until Stop().
  void Listen();
  void Stop();

  HttpServer& Http() { return http_; }
  [[nodiscard]] const Options& Config() const { return options_; }

  // The user record of an email and secret; none when they do not match.
  [[nodiscard]] std::optional<json> Authenticate(const std::string& email, const std::string& secret) const;
  // The user record of an id, with its permissions only when asked for.
  [[nodiscard]] std::optional<json> User(std::int64_t id, bool withPermissions = false) const;
  // Every user record in id order, likewise.
  [[nodiscard]] std::vector<json> Users(bool withPermissions = false) const;
  // The objects of one area ("proxy-hosts", "certificates", ...), made on
  // first use; areas read each other's objects for the expansions.
  Collection& Area(const std::string& name);
  // A new token for a user: {"expires": ..., "token": ...}.
  json IssueToken(std::int64_t userId);
  // The user whose valid token the request carries.
  [[nodiscard]] std::optional<std::int64_t> UserOf(const httplib::Request& req) const;

  // Replies with a JSON body.
  static void Reply(httplib::Response& res, int status, const json& body);
  // Replies {"error": {"code": status, "message": message}}.
  static void Fail(httplib::Response& res, int status, const std::string& message);
  // The request body as JSON; replies 400 and gives none when it is not.
  static std::optional<json> Body(const httplib::Request& req, httplib::Response& res);
  // The names in the request's `expand` query; replies 400 and gives none
  // when one is not among `allowed`.
  static std::optional<std::vector<std::string>> Expansions(const httplib::Request& req, httplib::Response& res,
                                                            const std::vector<std::string>& allowed);
  // The id that the route's first group matched; none when out of range.
  static std::optional<std::int64_t> PathId(const httplib::Request& req);

 private:
  struct Session {
    std::int64_t user;
    std::chrono::system_clock::time_point expires;
  };

  Options options_;
  HttpServer http_;
  // The users of options_.users, in order, then one who cannot log in.
  std::vector<json> users_;
  mutable std::mutex mu_;
  std::map<std::string, Session> sessions_;
  std::atomic<std::uint64_t> requests_{0};
  std::atomic<std::uint64_t> connections_{0};
  // How long every request outside /__test/ waits before it is handled.
  std::atomic<std::int64_t> latencyMs_{0};
  // "METHOD /path" of every request outside /__test/, in arrival order, and
  // its body.
  struct Seen {
    std::string request;
    std::string body;
    std::string agent;  // the User-Agent header
  };
  std::mutex seenMu_;
  std::vector<Seen> seen_;
  // The entry of each request whose body is not read yet, by its client's
  // address and port.
  std::map<std::pair<std::string, int>, size_t> unread_;
  std::mutex areasMu_;
  std::map<std::string, Collection> areas_;

  // A failure that tests plant: the next `count` requests of a method and
  // path get this reply instead of their own, or after their own work is
  // done.
  struct Fault {
    enum class Reply {
      Answer,    // the status with the raw body, or with the error object
      Truncate,  // the reply's head and half its body, then the connection closes
      Drop,      // the connection closes without a reply
    };
    std::string method;  // empty: any method
    std::string path;    // exact, or a prefix when it ends in "*"
    int status = 500;
    std::optional<std::string> body;      // the raw reply body; else the error object
    std::optional<std::string> location;  // the reply's Location header
    int count = 1;
    bool execute = false;  // the request is executed first; its reply is then replaced
    Reply reply = Reply::Answer;
    std::chrono::milliseconds delay{0};  // waited before anything else
  };
  // Takes the fault planted for a request, if any.
  std::optional<Fault> TakeFault(const httplib::Request& req);
  // Sets a fault's answer as the reply.
  static void Answer(httplib::Response& res, const Fault& fault);
  // Truncates or drops the reply on its connection, as the fault says.
  static void Deliver(const httplib::Request& req, const httplib::Response& res, const Fault& fault);
  std::mutex faultsMu_;
  std::vector<Fault> faults_;
  // The faults of requests being executed, by their client's address and port.
  std::map<std::pair<std::string, int>, Fault> executing_;
};

// The handler of a path whose first match is an object's id: runs
// f(id, object, req, res) with the object that `area` stores, or replies 404.
template <class F>
httplib::Server::Handler WithStored(Collection& area, F f) {
  return [&area, f = std::move(f)](const httplib::Request& req, httplib::Response& res) {
    const auto id = Server::PathId(req);
    const auto object = id ? area.Get(*id) : std::nullopt;
    if (!object) {
      Server::Fail(res, 404, "Not Found");
      return;
    }
    f(*id, *object, req, res);
  };
}

// The routes of each area, declared here and added by Server's constructor,
// both lists written by hand.
void AddTokenRoutes(Server& server);
void AddPublicRoutes(Server& server);
void AddProxyHostRoutes(Server& server);
void AddDeadHostRoutes(Server& server);
void AddRedirectionHostRoutes(Server& server);
void AddStreamRoutes(Server& server);
void AddAccessListRoutes(Server& server);
void AddCertificateRoutes(Server& server);
void AddUserRoutes(Server& server);
void AddSettingRoutes(Server& server);
void AddReportRoutes(Server& server);

}  // namespace testserver
