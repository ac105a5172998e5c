// The one shape of every API operation: a route stated once per operation,
// a request builder filled by setters, and the call result.
//
// An api_ file states an operation as a builder class:
//
//   class ApiGetProxyHostRequest
//       : public Builder<ApiGetProxyHostRequest, ProxyHostsAPIService, NoBody, std::int64_t> {
//    public:
//     using Builder::Builder;
//     using Result = std::shared_ptr<GetProxyHosts200ResponseInner>;
//     static const Route route;
//     [[nodiscard]] ApiGetProxyHostRequest Expand(std::string expand) const {
//       return WithQuery("expand", std::move(expand));
//     }
//     [[nodiscard]] CallResult<Result> Execute() const;
//   };
//
// with, in its .cpp, the route and Execute() { return Run(*this); }.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "quorvane/context.h"
#include "quorvane/error.h"
#include "quorvane/file.h"
#include "quorvane/http.h"

namespace quorvane {

// An upload member of a builder: its setter's name and its form field.
struct FileParam {
  std::string name;   // "certificateKey"
  std::string field;  // "certificate_key"
  bool required = false;
};

// Everything fixed about one operation.
struct Route {
  std::string key;                     // "TokensAPIService.RequestToken"
  std::string method;                  // "GET", "POST", "PUT", "DELETE"
  std::string path;                    // "/nginx/proxy-hosts/{hostID}"
  std::vector<std::string> pathParams; // the placeholders' names, in path order
  std::string body;                    // the body's member name; empty without one
  std::vector<std::string> requiredQuery;  // query members that must be set
  std::vector<FileParam> files;            // upload members, in form order
  std::vector<std::string> contentTypes;
  std::vector<std::string> accepts;
  bool errorModelOn400 = false;  // a 400 reply's body is decoded as the error model
};

// The three results of an execution: the result (absent, empty or false
// until a reply is decoded into it), the reply (null when none arrived; its
// body stays readable), and the error.
template <class R>
struct CallResult {
  R result{};
  std::shared_ptr<HTTPResponse> response;
  error err;
};

// The two operations without a result give only the reply and the error.
template <>
struct CallResult<void> {
  std::shared_ptr<HTTPResponse> response;
  error err;
};

// The body type of an operation that sends none.
struct NoBody {};

// A request builder: the context and service it was started with, its path
// parameters, and what setters add. Setters return a changed copy and leave
// the builder they were called on as it was.
template <class Self, class Service, class Body, class... Path>
class Builder {
 public:
  using BodyType = Body;
  using PathTuple = std::tuple<Path...>;

  Builder(Context context, const Service* service, Path... path)
      : ctx(std::move(context)), ApiService(service), path_(std::move(path)...) {}

  Context ctx;
  const Service* ApiService;

  [[nodiscard]] const PathTuple& PathValues() const { return path_; }
  [[nodiscard]] const std::shared_ptr<const Body>& BodyValue() const { return body_; }
  [[nodiscard]] const std::map<std::string, std::shared_ptr<const std::string>>& QueryValues() const {
    return query_;
  }
  [[nodiscard]] const std::map<std::string, std::shared_ptr<File>>& FileValues() const { return files_; }

 protected:
  [[nodiscard]] Self WithBody(const Body& body) const {
    Self copy = self();
    copy.body_ = std::make_shared<const Body>(body);
    return copy;
  }
  [[nodiscard]] Self WithQuery(const std::string& name, std::string value) const {
    Self copy = self();
    copy.query_[name] = std::make_shared<const std::string>(std::move(value));
    return copy;
  }
  [[nodiscard]] Self WithFile(const std::string& name, std::shared_ptr<File> file) const {
    Self copy = self();
    copy.files_[name] = std::move(file);
    return copy;
  }

 private:
  [[nodiscard]] const Self& self() const { return static_cast<const Self&>(*this); }
  PathTuple path_;
  std::shared_ptr<const Body> body_;
  std::map<std::string, std::shared_ptr<const std::string>> query_;
  std::map<std::string, std::shared_ptr<File>> files_;
};

}  // namespace quorvane
