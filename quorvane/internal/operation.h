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
// method and path template, with what the operation adds: the query member,
// the reply types, the files that it uploads (WithFiles<List>() of a
// QUORVANE_FILES list) and the error record of a 400 reply
// (WithErrorRecord<Record>()). The body is the request record; the builder's
// setter is named after it.
//
// From the list come the builder classes (ApiRequestTokenRequest: the setters
// and Execute) and the service with, per operation, the method that starts a
// builder (RequestToken(ctx, path...)) and the one that executes it
// (RequestTokenExecute(builder)). Execution is the same for every operation
// (executor.h).
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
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
#include "quorvane/internal/model.h"
#include "quorvane/service.h"

namespace quorvane::internal {

// The error that a route gives a reply of one status: for a 400 reply,
// RecordFailure of the route's error record (executor.h).
using ReplyFailure = error (*)(const HTTPResponse& response);
template <class Record>
error RecordFailure(const HTTPResponse& response);

// The body type of an operation that sends none.
struct NoBody {};

template <class Self, class Signature, class Files, class Body = NoBody>
class Builder;

// One file of an upload: the setter that takes it (whose name, with a
// lower-case first letter, the missing file's error gives), its form field,
// and whether it must be set.
struct FormFile {
  std::string_view setter;
  std::string_view field;
  bool required;
};

// The files of a route that uploads none. A file list's Setters are a base
// of the route's Builder, which alone makes them.
struct NoFiles {
  static constexpr std::array<FormFile, 0> kFiles{};
  template <class Self>
  class Setters {
    Setters() = default;
    friend Self;
    template <class, class, class, class>
    friend class Builder;
  };
};

// What a route fixes about its requests. The path's placeholders are the
// path parameters' names in braces, in the order of the builder's path
// values.
struct RouteData {
  std::string_view method;
  std::string_view path;                         // "/nginx/proxy-hosts/{hostID}"
  std::string_view accept = "application/json";  // empty: no Accept header
  std::string_view query{};                      // the builder's query member: "expand" or "domains"
  bool queryRequired = false;
  ReplyFailure failureOn400 = nullptr;  // none: a 400 reply fails with its status text
};

// Everything fixed about one operation but its names and types, with the
// files that it uploads as a multipart form (a QUORVANE_FILES list, whose
// setters its builder offers).
template <class Files = NoFiles>
struct Route : RouteData {
  using FileList = Files;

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
  [[nodiscard]] constexpr Route Accepting(std::string_view type) const {
    Route r = *this;
    r.accept = type;
    return r;
  }
  // A 400 reply's body is decoded as the error record, which its error
  // carries.
  template <class Record>
  [[nodiscard]] constexpr Route WithErrorRecord() const {
    Route r = *this;
    r.failureOn400 = &RecordFailure<Record>;
    return r;
  }
  template <class List>
  [[nodiscard]] constexpr Route<List> WithFiles() const {
    return Route<List>{RouteData(*this)};
  }
};

constexpr Route<> Get(std::string_view path) { return Route<>{RouteData{.method = "GET", .path = path}}; }
constexpr Route<> Post(std::string_view path) { return Route<>{RouteData{.method = "POST", .path = path}}; }
constexpr Route<> Put(std::string_view path) { return Route<>{RouteData{.method = "PUT", .path = path}}; }
constexpr Route<> Delete(std::string_view path) { return Route<>{RouteData{.method = "DELETE", .path = path}}; }

template <class B>
CallResult<typename B::Result> Execute(const B& builder);

// A request builder: the context and service it was started with, its path
// parameters, and what setters add. Setters return a changed copy and leave
// the builder they were called on as it was; a copy shares the body and
// files it refers to. The file setters are those of the route's file list.
template <class Self, class R, class... Path, class Files, class Body>
class Builder<Self, R(Path...), Files, Body> : public Files::template Setters<Self> {
 public:
  using Result = R;
  using BodyType = Body;
  using PathTuple = std::tuple<Path...>;
  using FileList = Files;
  using FileHandles = std::array<std::shared_ptr<File>, Files::kFiles.size()>;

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

  // The body; the setter named after the body record is the same.
  [[nodiscard]] Self WithBody(const Body& body) const
    requires(!std::same_as<Body, NoBody>)
  {
    Self copy = self();
    copy.body_ = std::make_shared<const Body>(body);
    return copy;
  }

  [[nodiscard]] CallResult<R> Execute() const { return internal::Execute(self()); }

  // What an execution sends.
  [[nodiscard]] const PathTuple& PathValues() const { return path_; }
  [[nodiscard]] const std::shared_ptr<const Body>& BodyValue() const { return body_; }
  [[nodiscard]] const std::shared_ptr<const std::string>& QueryValue() const { return query_; }
  [[nodiscard]] const FileHandles& FileValues() const { return files_; }

 private:
  friend typename Files::template Setters<Self>;

  [[nodiscard]] const Self& self() const { return static_cast<const Self&>(*this); }
  [[nodiscard]] Self WithQuery(std::string value) const {
    Self copy = self();
    copy.query_ = std::make_shared<const std::string>(std::move(value));
    return copy;
  }
  // The file of entry I of the file list, for its setters.
  template <size_t I>
  [[nodiscard]] Self WithFile(std::shared_ptr<File> file) const {
    Self copy = self();
    std::get<I>(copy.files_) = std::move(file);
    return copy;
  }

  PathTuple path_;
  std::shared_ptr<const Body> body_;
  std::shared_ptr<const std::string> query_;
  FileHandles files_{};
};

}  // namespace quorvane::internal

// --- the names of a service's list ------------------------------------------

// The builder class of one entry.
#define QUORVANE_BUILDER(Name, Class, Signature, RouteValue, ...)                                           \
  class Class : public ::quorvane::internal::Builder<Class, Signature,                                      \
                                                     decltype(::quorvane::internal::RouteValue)::FileList  \
                                                         __VA_OPT__(, ::quorvane::__VA_ARGS__)> {           \
   public:                                                                                                  \
    using Builder::Builder;                                                                                 \
    static constexpr std::string_view kName = #Name;                                                        \
    static constexpr auto route = ::quorvane::internal::RouteValue;                                         \
    __VA_OPT__([[nodiscard]] Class __VA_ARGS__(const ::quorvane::__VA_ARGS__& body) const {                 \
      return WithBody(body);                                                                                \
    })                                                                                                      \
  };                                                                                                        \
  static_assert(std::string_view(#Class) == "Api" #Name "Request", "a builder class is Api<name>Request");

// QUORVANE_FILES(Name, FILES) declares the files that an upload sends as a
// multipart form, in list order, for the routes that take them
// (WithFiles<Name>()). FILES is a list of (setter, form field, Required or
// Optional); each setter takes an open file, read to its end and closed when
// the request is made:
//
//   #define QUORVANE_CERTIFICATE_FILES(F)
//     F(Certificate, "certificate", Required) F(CertificateKey, "certificate_key", Required)
//   QUORVANE_FILES(CertificateFiles, QUORVANE_CERTIFICATE_FILES)
#define QUORVANE_FILE_INDEX(Setter, Field, P) Setter##Index,
#define QUORVANE_FILE_ENTRY(Setter, Field, P) \
  ::quorvane::internal::FormFile{#Setter, Field, QUORVANE_PRESENCE(P) == QUORVANE_PRESENCE(Required)},
#define QUORVANE_FILE_SETTER(Setter, Field, P)                                                \
  [[nodiscard]] Self Setter(std::shared_ptr<::quorvane::File> file) const {                   \
    return static_cast<const Self&>(*this).template WithFile<Setter##Index>(std::move(file)); \
  }
#define QUORVANE_FILES(Name, FILES)                                 \
  struct Name {                                                     \
    enum Index : std::size_t { FILES(QUORVANE_FILE_INDEX) };        \
    static constexpr std::array kFiles{FILES(QUORVANE_FILE_ENTRY)}; \
    template <class Self>                                           \
    class Setters {                                                 \
     public:                                                        \
      FILES(QUORVANE_FILE_SETTER)                                   \
                                                                    \
     private:                                                       \
      Setters() = default;                                          \
      friend Self;                                                  \
      template <class, class, class, class>                         \
      friend class ::quorvane::internal::Builder;                   \
    };                                                              \
  };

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
