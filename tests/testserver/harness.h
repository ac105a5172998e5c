// Starts quorvane-testserver on a free loopback port for the length of a test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"

namespace testsupport {

class LocalQuorvane {
 public:
  struct Options {
    std::vector<std::pair<std::string, std::string>> users{{"admin@example.com", "test-password"}};
    std::string version = "2.12.3";
    std::vector<std::string> extraArgs;
  };

  LocalQuorvane();
  explicit LocalQuorvane(Options options);

  // "http://127.0.0.1:PORT", without a path.
  [[nodiscard]] const std::string& URL() const { return url_; }
  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] const Options& Config() const { return options_; }

  struct Stats {
    std::uint64_t requests = 0;     // requests made (outside /__test/)
    std::uint64_t connections = 0;  // TCP connections accepted
  };
  [[nodiscard]] Stats ReadStats() const;

  // The path of the built server program.
  static std::string Program();

 private:
  Options options_;
  std::unique_ptr<Process> process_;
  std::string url_;
  int port_ = 0;
};

}  // namespace testsupport
