/*
 * Checks that a log line is local date and time, text and one line end, and that the fatal form
 * writes such a line and exits with 1.
 */
#include "platform/cli/log_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Runs the body with TZ set, restoring the previous value after.
template <class Body>
void WithTimeZone(const char* tz, Body body) {
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("TZ", tz, 1);
  tzset();
  body();
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(LogLine, LocalDateAndTimeThenTextAndOneLineEnd) {
  const auto when = std::chrono::system_clock::from_time_t(1'798'243'205);  // 2026-12-26 00:00:05 UTC
  WithTimeZone("UTC",
               [&] { EXPECT_EQ(platform::cli::LogLine("serve failed", when), "2026/12/26 00:00:05 serve failed\n"); });
  // EST5 is five hours behind UTC, so five seconds past midnight on the 26th becomes 19:00:05 on
  // the 25th. The text's own newline is not doubled.
  WithTimeZone("EST5", [&] { EXPECT_EQ(platform::cli::LogLine("x\n", when), "2026/12/25 19:00:05 x\n"); });
}

TEST(LogLineDeathTest, FatalWritesTheLineAndExitsWithOne) {
  EXPECT_EXIT(platform::cli::Fatal("listen failed"), testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} listen failed\n$");
}

}  // namespace
