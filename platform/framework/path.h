// Paths to attributes, for diagnostics and for reaching into data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::framework::path {

class Path {
 public:
  struct Step {
    enum class Kind { Attribute, ListIndex, MapKey };
    Kind kind = Kind::Attribute;
    std::string name;  // attribute name or map key
    std::int64_t index = 0;
    friend bool operator==(const Step&, const Step&) = default;
  };

  Path() = default;  // the root of the data, no step
  [[nodiscard]] Path AtName(std::string name) const;
  [[nodiscard]] Path AtListIndex(std::int64_t index) const;
  [[nodiscard]] Path AtMapKey(std::string key) const;

  [[nodiscard]] const std::vector<Step>& Steps() const { return steps_; }
  [[nodiscard]] bool Empty() const { return steps_.empty(); }
  // "a.b[0][\"k\"]"
  [[nodiscard]] std::string String() const;

  friend bool operator==(const Path&, const Path&) = default;

 private:
  std::vector<Step> steps_;
};

// The path of a top-level attribute.
Path Root(std::string name);

}  // namespace platform::framework::path
