/*
 * Turns the options into a command line, starts the server as a child process and takes the port
 * from the first line it prints. That line is also the sign that the server is ready, so a
 * constructed object can be used at once. The statistics are read over HTTP from the running
 * child.
 */
#include "tests/testserver/harness.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace testsupport {

LocalQuorvane::LocalQuorvane() : LocalQuorvane(Options{}) {}

LocalQuorvane::LocalQuorvane(Options options) : options_(std::move(options)) {
  // Port 0 lets the system choose a free port.
  std::vector<std::string> argv{Program(), "--port", "0", "--version", options_.version};
  for (const auto& [email, secret] : options_.users) {
    argv.push_back("--user");
    argv.emplace_back(email).append(":").append(secret);
  }
  argv.insert(argv.end(), options_.extraArgs.begin(), options_.extraArgs.end());
  process_ = std::make_unique<Process>(argv, Environment::Inherit().Unset("QUORVANE_TESTSERVER_USERS"));
  const auto line = process_->ReadLine(std::chrono::seconds(20));
  const std::string prefix = "listening on http://127.0.0.1:";
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  if (!line || line->rfind(prefix, 0) != 0) {
    throw std::runtime_error("quorvane-testserver did not start: " + process_->DrainStderr());
  }
  port_ = std::stoi(line->substr(prefix.size()));
  url_ = "http://127.0.0.1:" + std::to_string(port_);
}

LocalQuorvane::Stats LocalQuorvane::ReadStats() const {
  httplib::Client client("127.0.0.1", port_);
  const auto res = client.Get("/__test/stats");
  if (!res || res->status != 200) throw std::runtime_error("cannot read the test server's stats");
  const auto body = nlohmann::json::parse(res->body);
  return Stats{body.at("requests").get<std::uint64_t>(), body.at("connections").get<std::uint64_t>()};
}

std::string LocalQuorvane::Program() { return QUORVANE_TESTSERVER_PROGRAM; }

}  // namespace testsupport
