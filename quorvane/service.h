// The one service record of a client, and the view of it that every service
// type is.
#pragma once

namespace quorvane {

class APIClient;

// Holds the back reference to the client; all services of a client share it.
struct service {
  APIClient* client = nullptr;
};

// The common layout of the service types: a view of the shared record.
class APIService {
 public:
  explicit APIService(service* common) : common_(common) {}
  [[nodiscard]] APIClient& Client() const { return *common_->client; }

 private:
  service* common_;
};

}  // namespace quorvane
