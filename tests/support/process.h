// Child processes and temporary directories for tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Environment of a child: the parent's, with entries set or removed.
class Environment {
 public:
  static Environment Inherit();
  Environment& Set(const std::string& name, const std::string& value);
  Environment& Unset(const std::string& name);
  [[nodiscard]] std::vector<std::string> Entries() const;

 private:
  std::map<std::string, std::string> vars_;
};

struct RunResult {
  int exit_code = -1;  // -1 when killed by a signal or timed out
  std::string out;
  std::string err;
};

// Runs a program to its end, capturing both streams. Kills it after timeout.
RunResult Run(const std::vector<std::string>& argv, const Environment& env, const std::filesystem::path& cwd = {},
              std::chrono::seconds timeout = std::chrono::seconds(300));

// A program running in the background; killed and reaped on destruction.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const Environment& env, const std::filesystem::path& cwd = {});
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  [[nodiscard]] int Pid() const { return pid_; }
  // Reads standard output up to the next line end (without it); nullopt on
  // end of stream or timeout.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Everything written to standard error so far (non-blocking drain).
  std::string DrainStderr();
  void Signal(int sig) const;
  // Signals the process group that the process leads (every process is
  // started in one of its own), as a service manager or a CI job's cancel
  // does.
  void SignalGroup(int sig) const;
  // Waits for the exit; returns the status code, -1 for a signal or timeout.
  int Wait(std::chrono::milliseconds timeout);
  [[nodiscard]] bool Running();

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_buf_;
  std::optional<int> status_;
};

// A fresh directory under the system temporary directory, removed on
// destruction.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// Pids of live processes whose executable file name is `name`.
std::vector<int> ProcessesNamed(const std::string& name);

}  // namespace testsupport
