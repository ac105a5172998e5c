// Paths to attributes, for diagnostics and for reaching into data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/values/value.h"

namespace platform::framework::path {

class Path {
 public:
  struct Step {
    // A set element has no index or key: it is named by its value.
    enum class Kind { Attribute, ListIndex, MapKey, SetValue };
    Kind kind = Kind::Attribute;
    std::string name;  // attribute name or map key
    std::int64_t index = 0;
    values::Value value{};  // the set element
    friend bool operator==(const Step&, const Step&) = default;
  };

  Path() = default;  // the root of the data, no step
  [[nodiscard]] Path AtName(std::string name) const;
  [[nodiscard]] Path AtListIndex(std::int64_t index) const;
  [[nodiscard]] Path AtMapKey(std::string key) const;
  [[nodiscard]] Path AtSetValue(values::Value element) const;

  [[nodiscard]] const std::vector<Step>& Steps() const { return steps_; }
  [[nodiscard]] bool Empty() const { return steps_.empty(); }
  // "a.b[0][\"k\"].c[...].d": a step into a set as Terraform writes one
  // into a set of objects.
  [[nodiscard]] std::string String() const;

  friend bool operator==(const Path&, const Path&) = default;

 private:
  [[nodiscard]] Path With(Step step) const;

  std::vector<Step> steps_;
};

// The path of a top-level attribute.
Path Root(std::string name);

}  // namespace platform::framework::path
