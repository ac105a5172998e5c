#include "quorvane/internal/curl_client.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include "quorvane/internal/proxy.h"
#include "quorvane/internal/redirect.h"
#include "quorvane/internal/transfers.h"
#include "quorvane/internal/trust.h"

namespace quorvane::internal {

namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using ShareHandle = std::unique_ptr<CURLSH, decltype(&curl_share_cleanup)>;

// Easy handles waiting for their next request. Concurrent requests take a
// handle each, so the pool holds as many as there were requests at once (50
// at -parallelism=50). A handle keeps the connections of its plain http
// transfers, so requests that follow one another reuse them; TLS
// connections are the transfer loop's, kept for whichever handle comes next.
class HandlePool {
 public:
  // A handle lent for one request. It goes back reset, its options at their
  // defaults, so that while it waits it holds nothing of the request (header
  // list, body, callback data, error buffer); the reset keeps its
  // connections, its caches and its share.
  class Lease {
   public:
    Lease(HandlePool& pool, EasyHandle handle) : pool_(pool), handle_(std::move(handle)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
      if (handle_) pool_.Release(std::move(handle_));
    }
    [[nodiscard]] CURL* get() const { return handle_.get(); }

   private:
    HandlePool& pool_;
    EasyHandle handle_;
  };

  explicit HandlePool(const CurlLibrary* lib) : lib_(lib) {}
  Lease Acquire() {
    {
      std::lock_guard lock(mu_);
      if (!idle_.empty()) {
        EasyHandle h = std::move(idle_.back());
        idle_.pop_back();
        return {*this, std::move(h)};
      }
    }
    return {*this, EasyHandle(lib_->easy_init(), lib_->easy_cleanup)};
  }

 private:
  void Release(EasyHandle h) {
    lib_->easy_reset(h.get());
    std::lock_guard lock(mu_);
    idle_.push_back(std::move(h));
  }

  const CurlLibrary* lib_;
  std::mutex mu_;
  std::vector<EasyHandle> idle_;
};

// The reply as libcurl hands it over: the last status line and header block
// (after interim replies) and the body.
//
// When a reused connection dies before any byte of the reply arrives,
// libcurl sends the request again on a fresh connection. The server may have
// executed it already, so only reads (GET and HEAD) may go again; any other
// request fails with what the lost attempt reported. Redirects are not
// affected: each follows a reply, as a request of its own.
struct Transfer {
  HTTPResponse response;
  bool resendable = false;
  bool awaitingReply = false;                  // sent, and no status line since
  bool replied = false;                        // the head of the final reply has arrived
  std::optional<std::string> unrepeated;       // the failure of the attempt not sent again
  std::array<char, CURL_ERROR_SIZE> errors{};  // libcurl's text of the first failure

  // Called before each attempt is sent.
  static int OnPrereq(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    if (t->awaitingReply && !t->resendable) {
      // A failed receive has left its text; a connection that just closed
      // has none, and reads as on a fresh connection.
      t->unrepeated = t->errors[0] != '\0' ? std::string(t->errors.data()) : std::string("Empty reply from server");
      return CURL_PREREQFUNC_ABORT;
    }
    t->awaitingReply = true;
    return CURL_PREREQFUNC_OK;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
      t->StatusLine(line);
    } else if (line.empty()) {
      t->replied = t->response.StatusCode >= 200;
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      t->response.Header.Add(line.substr(0, colon), std::string(value));
    }
    return size * count;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->response.Body.append(data, size * count);
    return size * count;
  }

  // "HTTP/1.1 404 Not Found". A status line whose reason phrase is empty or
  // blank gets the standard phrase of its code, as over HTTP/2 and HTTP/3,
  // which carry none; trailing blanks are dropped. This is deliberate: the
  // status text then depends on the code alone, the same over every protocol,
  // so a 404 reads "404 Not Found" however the server spelt its status line.
  // A phrase that is there is kept as received.
  void StatusLine(std::string_view line) {
    awaitingReply = false;
    replied = false;
    response.Header = Header();
    response.Body.clear();
    const size_t sp = line.find(' ');
    response.Proto = std::string(line.substr(0, sp));
    if (response.Proto == "HTTP/2") response.Proto = "HTTP/2.0";
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    const size_t sp2 = rest.find(' ');
    const std::string_view code = rest.substr(0, sp2);
    std::string_view reason = sp2 == std::string_view::npos ? std::string_view() : rest.substr(sp2 + 1);
    while (!reason.empty() && reason.back() == ' ') reason.remove_suffix(1);
    response.StatusCode = 0;
    for (const char c : code) {
      if (c < '0' || c > '9') break;
      response.StatusCode = response.StatusCode * 10 + (c - '0');
    }
    response.Status = std::string(code) + " " +
                      (reason.empty() ? StatusText(response.StatusCode) : std::string(reason));
  }
};

std::string Op(const std::string& method) {
  std::string op = method;
  std::transform(op.begin() + (op.empty() ? 0 : 1), op.end(), op.begin() + (op.empty() ? 0 : 1),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return op;
}

// A failed request: `Get "https://...": why`, the URL without its password.
error RequestError(const std::string& method, const URL& url, const std::string& why) {
  return NewError(Op(method) + " " + Quote(url.Redacted()) + ": " + why);
}

// The bundle file and directory that libcurl reads by default, each
// empty when it names none.
TrustConfig DefaultTrust(const CurlLibrary* lib) {
  const curl_version_info_data* v = lib != nullptr ? lib->version_info(CURLVERSION_NOW) : nullptr;
  const bool named = v != nullptr && v->age >= CURLVERSION_NINTH;
  return TrustConfig::FromEnvironment(named && v->cainfo != nullptr ? v->cainfo : "",
                                      named && v->capath != nullptr ? v->capath : "");
}

bool ValidHeaderValue(std::string_view v) {
  return std::none_of(v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

class CurlHTTPClient : public HTTPClient {
 public:
  explicit CurlHTTPClient(const CurlLibrary* lib, std::string loadError)
      : lib_(lib),
        loadError_(std::move(loadError)),
        proxy_(ProxyConfig::FromEnvironment()),
        trust_(DefaultTrust(lib)),
        share_(lib != nullptr ? lib->share_init() : nullptr, lib != nullptr ? lib->share_cleanup : nullptr),
        loop_(lib != nullptr ? std::make_unique<TransferLoop>(*lib) : nullptr),
        pool_(lib) {
    if (lib_ == nullptr) return;
    lib_->share_setopt(share_.get(), CURLSHOPT_LOCKFUNC, &CurlHTTPClient::Lock);
    lib_->share_setopt(share_.get(), CURLSHOPT_UNLOCKFUNC, &CurlHTTPClient::Unlock);
    lib_->share_setopt(share_.get(), CURLSHOPT_USERDATA, this);
    lib_->share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    lib_->share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }

  // Redirects are followed here rather than by libcurl, each one checked
  // (redirect.h).
  std::pair<std::shared_ptr<HTTPResponse>, error> Do(const HTTPRequest& req) override {
    const HTTPRequest* sent = &req;
    std::optional<HTTPRequest> next;
    for (int followed = 0;; ++followed) {
      auto exchanged = Exchange(*sent);
      if (exchanged.second || !exchanged.first) return exchanged;
      auto [following, refused] = FollowRedirect(req, *sent, *exchanged.first, followed);
      if (refused) return {nullptr, RequestError(req.Method, sent->URL, refused.Error())};
      if (!following) return exchanged;
      next = std::move(following);
      sent = &*next;
    }
  }

 private:
  // One request and its reply.
  std::pair<std::shared_ptr<HTTPResponse>, error> Exchange(const HTTPRequest& req) {
    const std::string url = req.URL.String();
    auto fail = [&](const std::string& why) {
      return std::pair<std::shared_ptr<HTTPResponse>, error>(nullptr, RequestError(req.Method, req.URL, why));
    };
    if (req.URL.Scheme != "http" && req.URL.Scheme != "https") {
      return fail("unsupported protocol scheme " + Quote(req.URL.Scheme));
    }
    if (req.URL.Host.empty()) return fail("http: no Host in request URL");
    if (lib_ == nullptr) return fail(loadError_);

    HeaderList headers(nullptr, lib_->slist_free_all);
    auto addLine = [this, &headers](const std::string& line) {
      headers.reset(lib_->slist_append(headers.release(), line.c_str()));
    };
    for (const auto& [name, values] : req.Header.Entries()) {
      if (!IsHTTPToken(name)) return fail("net/http: invalid header field name " + Quote(name));
      const std::string canonical = CanonicalHeaderKey(name);
      if (canonical == "Content-Length" || canonical == "Host") continue;  // libcurl writes both
      for (const auto& value : values) {
        if (!ValidHeaderValue(value)) return fail("net/http: invalid header field value for " + Quote(name));
        std::string line = name;
        line += value.empty() ? ";" : ": ";
        line += value;
        addLine(line);
      }
    }
    // libcurl's own additions, which the request did not ask for.
    if (!req.Header.Has("Accept")) addLine("Accept:");
    if (!req.Header.Has("Content-Type")) addLine("Content-Type:");
    addLine("Expect:");

    auto [proxy, perr] = proxy_.ProxyFor(req.URL);
    if (perr) return fail(perr.Error());
    const std::string proxyText = proxy ? proxy->String() : std::string();

    // Declared before the lease, so that it outlives the handle's use.
    Transfer transfer;
    transfer.resendable = req.Method == "GET" || req.Method == "HEAD";
    const HandlePool::Lease handle = pool_.Acquire();
    CURL* h = handle.get();
    if (h == nullptr) return fail("cannot create a transfer");

    // Without these the request is not safe to send (another protocol, a
    // redirect that is not checked, an unverified peer, a proxy other than
    // the one chosen): a libcurl that refuses one, as one too old for it
    // would, fails the request.
    std::string refused;
    auto require = [&](CURLoption option, const char* name, auto value) {
      if (!refused.empty()) return;
      if (const CURLcode rc = lib_->easy_setopt(h, option, value); rc != CURLE_OK) {
        refused = std::string("libcurl refused ") + name + ": " + lib_->easy_strerror(rc);
      }
    };
    require(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "http,https");
    require(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 0L);
    require(CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER", 1L);
    require(CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST", 2L);
    require(CURLOPT_PROXY, "CURLOPT_PROXY", proxyText.c_str());
    require(CURLOPT_PREREQFUNCTION, "CURLOPT_PREREQFUNCTION", &Transfer::OnPrereq);
    require(CURLOPT_PREREQDATA, "CURLOPT_PREREQDATA", &transfer);
    // The same authorities verify the server and an HTTPS proxy. They are
    // read at the first transfer that verifies a peer, never for plain http
    // (a redirect is a transfer of its own).
    const bool tlsProxy = proxy && proxy->Scheme == "https";
    const bool verifies = req.URL.Scheme == "https" || tlsProxy;
    const char* noPath = nullptr;
    if (verifies) {
      if (const error err = trust_.Load()) return fail(err.Error());
      require(CURLOPT_CAINFO, "CURLOPT_CAINFO", trust_.Path().c_str());
      require(CURLOPT_CAPATH, "CURLOPT_CAPATH", noPath);
    }
    if (tlsProxy) {
      require(CURLOPT_PROXY_CAINFO, "CURLOPT_PROXY_CAINFO", trust_.Path().c_str());
      require(CURLOPT_PROXY_CAPATH, "CURLOPT_PROXY_CAPATH", noPath);
    }
    if (!refused.empty()) return fail(refused);

    lib_->easy_setopt(h, CURLOPT_URL, url.c_str());
    lib_->easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    lib_->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    lib_->easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    lib_->easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
    lib_->easy_setopt(h, CURLOPT_SHARE, share_.get());
    lib_->easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    lib_->easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    lib_->easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    lib_->easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    lib_->easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    lib_->easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    lib_->easy_setopt(h, CURLOPT_ERRORBUFFER, transfer.errors.data());

    // Requests that may carry a body always state its length, 0 included.
    static const std::string noBody;
    const std::string& body = req.Body ? *req.Body : noBody;
    const bool sendsBody = req.Body || req.Method == "POST" || req.Method == "PUT" || req.Method == "PATCH";
    if (req.Method == "GET" && !req.Body) {
      lib_->easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (req.Method == "HEAD") {
      lib_->easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
      if (req.Method != "POST") lib_->easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.Method.c_str());
      if (sendsBody) {
        lib_->easy_setopt(h, CURLOPT_POST, 1L);
        lib_->easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        lib_->easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
      }
    }

    // A transfer that verifies a peer runs on the loop, whose connections
    // and parsed authorities every such transfer shares; the others run
    // here.
    const CURLcode rc = verifies ? loop_->Perform(h) : lib_->easy_perform(h);
    if (transfer.unrepeated) return fail(*transfer.unrepeated);
    auto response = std::make_shared<HTTPResponse>(std::move(transfer.response));
    if (rc != CURLE_OK) {
      // A failure while the body was read (the server closed before its
      // promised length) comes with the reply whose body it cut short.
      auto failed = fail(transfer.errors[0] != '\0' ? transfer.errors.data() : lib_->easy_strerror(rc));
      if (transfer.replied) failed.first = std::move(response);
      return failed;
    }
    return {std::move(response), error()};
  }

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<CurlHTTPClient*>(user)->locks_[data % kLocks].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<CurlHTTPClient*>(user)->locks_[data % kLocks].unlock();
  }

  static constexpr int kLocks = CURL_LOCK_DATA_LAST;
  const CurlLibrary* lib_;
  std::string loadError_;
  ProxyConfig proxy_;
  TrustStore trust_;  // before the handles, which name its file
  std::mutex locks_[kLocks];
  ShareHandle share_;
  std::unique_ptr<TransferLoop> loop_;  // after the share, before the handles it carries
  HandlePool pool_;
};

}  // namespace

std::shared_ptr<HTTPClient> NewCurlHTTPClient(const CurlLibrary* lib, std::string unavailable) {
  return std::make_shared<CurlHTTPClient>(lib, std::move(unavailable));
}

}  // namespace quorvane::internal
