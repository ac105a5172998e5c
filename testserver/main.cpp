// quorvane-testserver: a stateful in-memory Quorvane server for tests and
// local runs, on 127.0.0.1.
//
//   quorvane-testserver [--port N] [--user EMAIL:PASSWORD]... [--version X.Y.Z]
//                       [--token-ttl SECONDS] [--help]
//
// The options are described in kUsage. Once listening it prints
// "listening on http://127.0.0.1:PORT" on standard output.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "testserver/server.h"

namespace {

bool ParseUser(const std::string& text, testserver::Options& options) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  // The order counts: Server numbers users from 1 in this order and gives the first one the admin
  // role. Users from the environment are added before those of --user.
  options.users.push_back({text.substr(0, colon), text.substr(colon + 1)});
  return true;
}

bool ParseVersion(const std::string& text, testserver::Options& options) {
  long long major = 0, minor = 0, revision = 0;
  char tail = 0;
  // The trailing %c catches leftover text: "1.2.3" converts three items, "1.2" two and "1.2.3-rc"
  // four, so only 3 is accepted. The options are written after this test and keep their defaults
  // on failure.
  if (std::sscanf(text.c_str(), "%lld.%lld.%lld%c", &major, &minor, &revision, &tail) != 3) return false;
  options.major = major;
  options.minor = minor;
  options.revision = revision;
  return true;
}

constexpr const char* kUsage =
    "usage: quorvane-testserver [--port N] [--user EMAIL:PASSWORD]... [--version X.Y.Z]\n"
    "                           [--token-ttl SECONDS] [--help]\n"
    "\n"
    "A stateful in-memory Quorvane server on 127.0.0.1, for tests and local runs.\n"
    "Once listening it prints \"listening on http://127.0.0.1:PORT\" on standard output.\n"
    "\n"
    "  --port N                 the port to listen on; 0 (the default) takes a free one\n"
    "  --user EMAIL:PASSWORD    a user who can log in; may be repeated\n"
    "  --version X.Y.Z          the server version it reports (default 1.0.0)\n"
    "  --token-ttl SECONDS      how long a bearer token is valid (default 86400)\n"
    "  --help                   print this text and exit\n"
    "\n"
    "QUORVANE_TESTSERVER_USERS adds users: EMAIL:PASSWORD entries separated by commas.\n"
    "Besides them the server holds one disabled user, who cannot log in.\n";

int Usage(const std::string& problem) {
  std::cerr << "quorvane-testserver: " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  testserver::Options options;
  if (const char* env = std::getenv("QUORVANE_TESTSERVER_USERS")) {
    std::string list = env;
    // The bound includes list.size() so that an empty list or a trailing comma gives one last
    // empty entry, which is skipped. In "a:1,,b:2" the middle entry is skipped in the same way.
    for (size_t start = 0; start <= list.size();) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      const std::string entry = list.substr(start, comma - start);
      if (!entry.empty() && !ParseUser(entry, options)) return Usage("bad user in QUORVANE_TESTSERVER_USERS");
      start = comma + 1;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that is the last argument has no value, fails its test below and is reported as an
    // unknown argument.
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--port" && hasValue) {
      options.port = std::atoi(argv[++i]);
    } else if (arg == "--user" && hasValue) {
      if (!ParseUser(argv[++i], options)) return Usage("--user takes EMAIL:PASSWORD");
    } else if (arg == "--version" && hasValue) {
      if (!ParseVersion(argv[++i], options)) return Usage("--version takes MAJOR.MINOR.REVISION");
    } else if (arg == "--token-ttl" && hasValue) {
      options.tokenSeconds = std::atoll(argv[++i]);
    } else {
      return Usage("unknown argument " + arg);
    }
  }

  // A write to a connection that its client closed, or that a planted fault
  // dropped, fails instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  // SIGINT and SIGTERM stop the server; they are waited for on one thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must happen before any thread starts, because new threads inherit the mask. A thread with
  // these signals unblocked could receive one and end the process before sigwait sees it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  if (options.users.empty()) {
    std::cerr << "quorvane-testserver: no user given (--user or QUORVANE_TESTSERVER_USERS): nobody can log in\n";
  }

  testserver::Server server(options);
  // Binding is separate from Listen so that the real port is known, also when port 0 was asked
  // for, before the line with the address is printed.
  const int port = server.Bind();
  if (port <= 0) {
    std::cerr << "quorvane-testserver: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  // Stop makes Listen return in the main thread, which then ends with 0. The thread is detached
  // because destroying a joinable std::thread terminates the process, and a join would hang if
  // Listen returned without a signal.
  std::thread stopper([&server, stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.Stop();
  });
  stopper.detach();
  // Flushed at once: into a pipe the output is buffered, and a program that waits for this line
  // would not see it while Listen blocks.
  std::cout << "listening on http://127.0.0.1:" << port << '\n' << std::flush;
  server.Listen();
  return 0;
}
