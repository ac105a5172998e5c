// Writing a whole text to a file descriptor.
#pragma once

#include <string_view>

namespace platform::log {

// Writes all of `text`, retrying short and interrupted writes; returns 0 or
// the errno of the write that failed.
int WriteAll(int fd, std::string_view text);

}  // namespace platform::log
