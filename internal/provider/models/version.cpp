/*
 * Copies the server's three version numbers into state and joins them into one dotted text.
 */
#include "internal/provider/models/version.h"

#include <string>

namespace internal::provider::models {

void Version::Write(const fw::Context&, const quorvane::Health200ResponseVersion* version, fw::diag::Diagnostics&) {
  // Each number is read once, so the text cannot differ from the numbers: 2, 11 and 3 give
  // "2.11.3".
  const std::int64_t major = GetMajor(version);
  const std::int64_t minor = GetMinor(version);
  const std::int64_t revision = GetRevision(version);
  Major = fw::types::Int64::Value(major);
  Minor = fw::types::Int64::Value(minor);
  Revision = fw::types::Int64::Value(revision);
  FullVersion = fw::types::String::Value(std::to_string(major) + "." + std::to_string(minor) + "." +
                                         std::to_string(revision));
}

}  // namespace internal::provider::models
