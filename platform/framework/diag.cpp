/*
 * Collects errors and warnings in one list, in the order they are added. The Add methods differ
 * only in severity and in whether they attach an attribute path, and the counts are worked out
 * from the list on demand.
 */
#include "platform/framework/diag.h"

#include <algorithm>

namespace platform::framework::diag {

// The path stays nullopt, which marks a diagnostic tied to no attribute.
void Diagnostics::AddError(std::string summary, std::string detail) {
  items_.push_back({Severity::Error, std::move(summary), std::move(detail), std::nullopt});
}

void Diagnostics::AddWarning(std::string summary, std::string detail) {
  items_.push_back({Severity::Warning, std::move(summary), std::move(detail), std::nullopt});
}

void Diagnostics::AddAttributeError(path::Path path, std::string summary, std::string detail) {
  items_.push_back({Severity::Error, std::move(summary), std::move(detail), std::move(path)});
}

void Diagnostics::AddAttributeWarning(path::Path path, std::string summary, std::string detail) {
  items_.push_back({Severity::Warning, std::move(summary), std::move(detail), std::move(path)});
}

void Diagnostics::Append(const Diagnostics& other) { items_.insert(items_.end(), other.begin(), other.end()); }

void Diagnostics::Append(Diagnostic d) { items_.push_back(std::move(d)); }

// Scans the whole list on each call, so no separate flag has to be kept in step when items are
// appended.
bool Diagnostics::HasError() const { return ErrorsCount() > 0; }

std::size_t Diagnostics::ErrorsCount() const {
  return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(),
                                                [](const Diagnostic& d) { return d.severity == Severity::Error; }));
}

// Subtraction works because Severity has just two values; a third would be counted as a warning
// here.
std::size_t Diagnostics::WarningsCount() const { return size() - ErrorsCount(); }

}  // namespace platform::framework::diag
