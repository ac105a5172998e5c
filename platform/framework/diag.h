// Diagnostics: the errors and warnings a call reports to Terraform.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/framework/path.h"

namespace platform::framework::diag {

enum class Severity { Error, Warning };

struct Diagnostic {
  Severity severity = Severity::Error;
  std::string summary;
  std::string detail;
  std::optional<path::Path> path;  // the attribute it is about, if any
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

class Diagnostics {
 public:
  void AddError(std::string summary, std::string detail);
  void AddWarning(std::string summary, std::string detail);
  void AddAttributeError(path::Path path, std::string summary, std::string detail);
  void AddAttributeWarning(path::Path path, std::string summary, std::string detail);
  void Append(const Diagnostics& other);
  void Append(Diagnostic d);

  // Whether any diagnostic collected so far is an error.
  [[nodiscard]] bool HasError() const;
  [[nodiscard]] std::size_t ErrorsCount() const;
  [[nodiscard]] std::size_t WarningsCount() const;
  [[nodiscard]] bool empty() const { return items_.empty(); }
  [[nodiscard]] std::size_t size() const { return items_.size(); }
  [[nodiscard]] auto begin() const { return items_.begin(); }
  [[nodiscard]] auto end() const { return items_.end(); }
  [[nodiscard]] const Diagnostic& operator[](std::size_t i) const { return items_[i]; }

 private:
  std::vector<Diagnostic> items_;
};

}  // namespace platform::framework::diag
