// The one service record of a client, and the view of it that every service
// type is.
#pragma once

#include <string_view>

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

}  // namespace quorvane
