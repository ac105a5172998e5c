// quorvane-testserver: a stateful in-memory Quorvane server for tests and
// local runs, on 127.0.0.1.
//
//   quorvane-testserver [--port N] [--user EMAIL:PASSWORD]... [--version X.Y.Z]
//                       [--token-ttl SECONDS]
//
// Users also come from QUORVANE_TESTSERVER_USERS (EMAIL:PASSWORD entries
// separated by commas). Once listening it prints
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
  options.users.push_back({text.substr(0, colon), text.substr(colon + 1)});
  return true;
}

bool ParseVersion(const std::string& text, testserver::Options& options) {
  long long major = 0, minor = 0, revision = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%lld.%lld.%lld%c", &major, &minor, &revision, &tail) != 3) return false;
  options.major = major;
  options.minor = minor;
  options.revision = revision;
  return true;
}

int Usage(const std::string& problem) {
  std::cerr << "quorvane-testserver: " << problem << "\n"
            << "usage: quorvane-testserver [--port N] [--user EMAIL:PASSWORD]... [--version X.Y.Z] "
               "[--token-ttl SECONDS]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  testserver::Options options;
  if (const char* env = std::getenv("QUORVANE_TESTSERVER_USERS")) {
    std::string list = env;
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
    const bool hasValue = i + 1 < argc;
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
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  testserver::Server server(options);
  const int port = server.Bind();
  if (port <= 0) {
    std::cerr << "quorvane-testserver: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  std::thread stopper([&server, stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.Stop();
  });
  stopper.detach();
  std::cout << "listening on http://127.0.0.1:" << port << std::endl;
  server.Listen();
  return 0;
}
