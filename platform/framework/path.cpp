/*
 * Builds paths by copying: each At method returns a new path one step longer and leaves the
 * receiver as it was, so one prefix can serve many children. String() walks the steps in order to
 * give the text form.
 */
#include "platform/framework/path.h"

namespace platform::framework::path {

Path Path::With(Step step) const {
  Path p = *this;
  p.steps_.push_back(std::move(step));
  return p;
}

Path Path::AtName(std::string name) const { return With({Step::Kind::Attribute, std::move(name), 0, {}}); }
Path Path::AtListIndex(std::int64_t index) const { return With({Step::Kind::ListIndex, {}, index, {}}); }
Path Path::AtMapKey(std::string key) const { return With({Step::Kind::MapKey, std::move(key), 0, {}}); }
Path Path::AtSetValue(values::Value element) const { return With({Step::Kind::SetValue, {}, 0, std::move(element)}); }

std::string Path::String() const {
  std::string out;
  for (const auto& s : steps_) {
    switch (s.kind) {
      case Step::Kind::Attribute:
        // The dot only joins a name to what precedes it: the steps a, index 0, b give "a[0].b",
        // with no leading dot.
        if (!out.empty()) out += '.';
        out += s.name;
        break;
      case Step::Kind::ListIndex:
        out += '[';
        out += std::to_string(s.index);
        out += ']';
        break;
      case Step::Kind::MapKey: out += "[\"" + s.name + "\"]"; break;
      case Step::Kind::SetValue: out += "[...]"; break;
    }
  }
  return out;
}

Path Root(std::string name) { return Path().AtName(std::move(name)); }

}  // namespace platform::framework::path
