/*
 * Formats a text as a time-stamped line and writes it to standard error; Fatal goes through Log,
 * which goes through LogLine, so both share one format.
 */
#include "platform/cli/log_line.h"

#include <array>
#include <cstdlib>
#include <ctime>

#include "platform/log/log.h"

namespace platform::cli {

std::string LogLine(std::string_view text, std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::array<char, 32> stamp{};
  const std::size_t n = std::strftime(stamp.data(), stamp.size(), "%Y/%m/%d %H:%M:%S ", &local);
  std::string line(stamp.data(), n);
  line += text;
  // The stamp ends in a blank, so an empty text still gets its newline here.
  if (line.back() != '\n') line.push_back('\n');
  return line;
}

void Log(std::string_view text) { log::WriteStandardError(LogLine(text, std::chrono::system_clock::now())); }

void Fatal(std::string_view text) {
  Log(text);
  std::exit(1);
}

}  // namespace platform::cli
