#include "platform/framework/path.h"

namespace platform::framework::path {

Path Path::AtName(std::string name) const {
  Path p = *this;
  p.steps_.push_back({Step::Kind::Attribute, std::move(name), 0});
  return p;
}

Path Path::AtListIndex(std::int64_t index) const {
  Path p = *this;
  p.steps_.push_back({Step::Kind::ListIndex, {}, index});
  return p;
}

Path Path::AtMapKey(std::string key) const {
  Path p = *this;
  p.steps_.push_back({Step::Kind::MapKey, std::move(key), 0});
  return p;
}

std::string Path::String() const {
  std::string out;
  for (const auto& s : steps_) {
    switch (s.kind) {
      case Step::Kind::Attribute:
        if (!out.empty()) out += '.';
        out += s.name;
        break;
      case Step::Kind::ListIndex:
        out += '[';
        out += std::to_string(s.index);
        out += ']';
        break;
      case Step::Kind::MapKey:
        out += "[\"" + s.name + "\"]";
        break;
    }
  }
  return out;
}

Path Root(std::string name) { return Path().AtName(std::move(name)); }

}  // namespace platform::framework::path
