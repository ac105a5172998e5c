// The one shape of every API operation. A service states its operations
// once, as a list for QUORVANE_SERVICE, one entry per operation:
//
//   #define QUORVANE_TOKENS_OPERATIONS(X)
//     X(RequestToken, ApiRequestTokenRequest, One<RefreshToken200Response>(), Post("/tokens"),
//       RequestTokenRequest)
//     X(RefreshToken, ApiRefreshTokenRequest, One<RefreshToken200Response>(), Get("/tokens"))
//   QUORVANE_SERVICE(TokensAPIService, QUORVANE_TOKENS_OPERATIONS)
//
// An entry is (name, builder class, signature, route[, body]). The builder
// class is "Api", the name and "Request", written out so that a search for
// it finds its entry (the compiler checks the spelling). The signature is
// the result called with the path parameters' types: One<R>(std::int64_t)
// gives one record for an id, All<R>() a list, bool(...) the server's
// answer, One<File>(...) the reply body in a new temporary file that the
// caller closes and removes, void() nothing but the reply. The route is the
// method and path template, with what the operation adds (the query member,
// upload files, the reply types, the error model of a 400 reply). The body
// is the request record; the builder's setter is named after it.
//
// From the list come the builder classes (ApiRequestTokenRequest: the setters
// and Execute) and the service with, per operation, the method that starts a
// builder (RequestToken(ctx, path...)) and the one that executes it
// (RequestTokenExecute(builder)). Execution is the same for every operation
// (executor.h).
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "quorvane/context.h"
#include "quorvane/error.h"
#include "quorvane/file.h"
#include "quorvane/http.h"
#include "quorvane/internal/service.h"

namespace quorvane {

// Everything fixed about one operation but its names and types. The path's
// placeholders are the path parameters' names in braces, in the order of the
// builder's path values.
struct Route {
  std::string_view method;
  std::string_view path;                         // "/nginx/proxy-hosts/{hostID}"
  std::string_view accept = "application/json";  // empty: no Accept header
  std::string_view query{};                      // the builder's query member: "expand" or "domains"
  bool queryRequired = false;
  bool files = false;            // takes the certificate files, sent as a multipart form
  bool errorModelOn400 = false;  // a 400 reply's body is decoded as the error model

  [[nodiscard]] constexpr Route WithExpand() const {
    Route r = *this;
    r.query = "expand";
    return r;
  }
  [[nodiscard]] constexpr Route RequiringQuery(std::string_view name) const {
    Route r = *this;
    r.query = name;
    r.queryRequired = true;
    return r;
  }
  [[nodiscard]] constexpr Route WithFiles() const {
    Route r = *this;
    r.files = true;
    return r;
  }
  [[nodiscard]] constexpr Route WithErrorModel() const {
    Route r = *this;
    r.errorModelOn400 = true;
    return r;
  }
  [[nodiscard]] constexpr Route Accepting(std::string_view type) const {
    Route r = *this;
    r.accept = type;
    return r;
  }
};

constexpr Route Get(std::string_view path) { return Route{.method = "GET", .path = path}; }
constexpr Route Post(std::string_view path) { return Route{.method = "POST", .path = path}; }
constexpr Route Put(std::string_view path) { return Route{.method = "PUT", .path = path}; }
constexpr Route Delete(std::string_view path) { return Route{.method = "DELETE", .path = path}; }

// Results of the signatures.
template <class R>
using One = std::shared_ptr<R>;
template <class R>
using All = std::vector<R>;

// The three results of an execution: the result (absent, empty or false
// until a reply is decoded into it), the reply (null when none arrived; its
// body stays readable), and the error.
template <class R>
struct CallResult {
  R result{};
  std::shared_ptr<HTTPResponse> response;
  error err;
};

// The operations without a result give only the reply and the error.
template <>
struct CallResult<void> {
  std::shared_ptr<HTTPResponse> response;
  error err;
};

// The body type of an operation that sends none.
struct NoBody {};

template <class Self, class Signature, class Body = NoBody>
class Builder;

template <class B>
CallResult<typename B::Result> Execute(const B& builder);

// A request builder: the context and service it was started with, its path
// parameters, and what setters add. Setters return a changed copy and leave
// the builder they were called on as it was; a copy shares the body and
// files it refers to.
template <class Self, class R, class... Path, class Body>
class Builder<Self, R(Path...), Body> {
 public:
  using Result = R;
  using BodyType = Body;
  using PathTuple = std::tuple<Path...>;

  Builder(Context context, const APIService* service, Path... path)
      : ctx(std::move(context)), ApiService(service), path_(std::move(path)...) {}

  Context ctx;
  const APIService* ApiService;

  // The setters that a route offers. They are templates so that the route
  // is looked at when one is called, once Self is complete.

  // The related objects to embed in the reply ("owner,certificate").
  template <class S = Self>
    requires(S::route.query == "expand")
  [[nodiscard]] Self Expand(std::string expand) const {
    return WithQuery(std::move(expand));
  }
  template <class S = Self>
    requires(S::route.query == "domains")
  [[nodiscard]] Self Domains(std::string domains) const {
    return WithQuery(std::move(domains));
  }
  // The files of an upload, read to their end and closed when the request
  // is made.
  template <class S = Self>
    requires(S::route.files)
  [[nodiscard]] Self Certificate(std::shared_ptr<File> file) const {
    return WithFile(&Files::certificate, std::move(file));
  }
  template <class S = Self>
    requires(S::route.files)
  [[nodiscard]] Self CertificateKey(std::shared_ptr<File> file) const {
    return WithFile(&Files::certificateKey, std::move(file));
  }
  template <class S = Self>
    requires(S::route.files)
  [[nodiscard]] Self IntermediateCertificate(std::shared_ptr<File> file) const {
    return WithFile(&Files::intermediateCertificate, std::move(file));
  }

  // The body; the setter named after the body record is the same.
  [[nodiscard]] Self WithBody(const Body& body) const
    requires(!std::same_as<Body, NoBody>)
  {
    Self copy = self();
    copy.body_ = std::make_shared<const Body>(body);
    return copy;
  }

  [[nodiscard]] CallResult<R> Execute() const { return quorvane::Execute(self()); }

  // What an execution sends.
  struct Files {
    std::shared_ptr<File> certificate, certificateKey, intermediateCertificate;
  };
  [[nodiscard]] const PathTuple& PathValues() const { return path_; }
  [[nodiscard]] const std::shared_ptr<const Body>& BodyValue() const { return body_; }
  [[nodiscard]] const std::shared_ptr<const std::string>& QueryValue() const { return query_; }
  [[nodiscard]] const Files& FileValues() const { return files_; }

 private:
  [[nodiscard]] const Self& self() const { return static_cast<const Self&>(*this); }
  [[nodiscard]] Self WithQuery(std::string value) const {
    Self copy = self();
    copy.query_ = std::make_shared<const std::string>(std::move(value));
    return copy;
  }
  [[nodiscard]] Self WithFile(std::shared_ptr<File> Files::* member, std::shared_ptr<File> file) const {
    Self copy = self();
    copy.files_.*member = std::move(file);
    return copy;
  }

  PathTuple path_;
  std::shared_ptr<const Body> body_;
  std::shared_ptr<const std::string> query_;
  Files files_;
};

}  // namespace quorvane

// --- the names of a service's list ------------------------------------------

// The builder class of one entry.
#define QUORVANE_BUILDER(Name, Class, Signature, RouteValue, ...)                                          \
  class Class : public ::quorvane::Builder<Class, Signature __VA_OPT__(, ::quorvane::__VA_ARGS__)> {       \
   public:                                                                                                 \
    using Builder::Builder;                                                                                \
    static constexpr std::string_view kName = #Name;                                                       \
    static constexpr ::quorvane::Route route = RouteValue;                                                 \
    __VA_OPT__([[nodiscard]] Class __VA_ARGS__(const ::quorvane::__VA_ARGS__& body) const {                \
      return WithBody(body);                                                                               \
    })                                                                                                     \
  };                                                                                                       \
  static_assert(std::string_view(#Class) == "Api" #Name "Request", "a builder class is Api<name>Request");

// The service's two methods of one entry.
#define QUORVANE_METHODS(Name, Class, ...)                                                   \
  template <class... Path>                                                                   \
    requires std::constructible_from<Class, ::quorvane::Context, const APIService*, Path...> \
  [[nodiscard]] Class Name(::quorvane::Context ctx, Path&&... path) const {                  \
    return Class(std::move(ctx), this, std::forward<Path>(path)...);                         \
  }                                                                                          \
  [[nodiscard]] ::quorvane::CallResult<Class::Result> Name##Execute(const Class& r) const {  \
    return r.Execute();                                                                      \
  }

// The builders and the service of a list.
// NOLINTBEGIN(bugprone-macro-parentheses): Service names the class, which takes no parentheses
#define QUORVANE_SERVICE(Service, OPERATIONS)                                                    \
  OPERATIONS(QUORVANE_BUILDER)                                                                   \
  class Service : public ::quorvane::APIService {                                                \
   public:                                                                                       \
    explicit Service(::quorvane::service* common) : APIService(common, #Service) {}              \
    OPERATIONS(QUORVANE_METHODS)                                                                 \
  };
// NOLINTEND(bugprone-macro-parentheses)

#include "quorvane/internal/executor.h"  // IWYU pragma: export
