// What every service of a client has in common: the one service record that
// they share, the view of it that every service type is, and what their
// operations' executions give.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "quorvane/error.h"
#include "quorvane/http.h"

namespace quorvane {

class APIClient;

// Holds the back reference to the client; all services of a client share it.
struct service {
  APIClient* client = nullptr;
};

// The common layout of the service types: a view of the shared record, under
// the service's type name ("ProxyHostsAPIService"), which begins the keys of
// its operations.
class APIService {
 public:
  APIService(service* common, std::string_view name) : common_(common), name_(name) {}
  [[nodiscard]] APIClient& Client() const { return *common_->client; }
  [[nodiscard]] std::string_view Name() const { return name_; }

 private:
  service* common_;
  std::string_view name_;
};

// The results of the operations' signatures: one record, or a list.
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

}  // namespace quorvane
