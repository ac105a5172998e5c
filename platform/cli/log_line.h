// The process's standard log line on standard error: local date and time,
// a blank and the text ("2006/01/02 15:04:05 text").
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform::cli {

// The line for `text` at `when`, ending in one line end.
[[nodiscard]] std::string LogLine(std::string_view text, std::chrono::system_clock::time_point when);

// Writes the line for `text` to standard error, now.
void Log(std::string_view text);

// Writes the line and ends the process with status 1.
[[noreturn]] void Fatal(std::string_view text);

}  // namespace platform::cli
