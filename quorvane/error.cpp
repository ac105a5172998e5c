/*
 * Makes plain text errors, and the quoted values and type names that go into error texts. The
 * class behind NewError is local to this source, so callers cannot ask for it with As<T>() and
 * have only its text to go by.
 */
#include "quorvane/error.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace quorvane {

namespace {

class plainError : public ErrorBase {
 public:
  explicit plainError(std::string text) : text_(std::move(text)) {}
  [[nodiscard]] std::string Error() const override { return text_; }

 private:
  std::string text_;
};

}  // namespace

error NewError(std::string text) { return error(std::make_shared<plainError>(std::move(text))); }

// Bytes from 0x80 up pass unchanged, which keeps UTF-8 text whole; a newline becomes \x0a.
std::string Quote(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : s) {
    // Where char is signed, a byte such as 0xc3 would be negative, pass the < 0x20 test and index
    // hex out of range.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string TypeName(const std::type_info& type) {
  using StringMap = std::map<std::string, std::string>;
  // Looked up first, since demangling would spell out the strings and maps with their template
  // arguments.
  static const std::pair<const std::type_info*, const char*> known[] = {
      {&typeid(std::string), "string"},
      {&typeid(const char*), "string"},
      {&typeid(bool), "bool"},
      {&typeid(int), "int"},
      {&typeid(std::int64_t), "int64"},
      {&typeid(double), "float64"},
      {&typeid(float), "float32"},
      {&typeid(std::map<std::string, int>), "map[string]int"},
      {&typeid(StringMap), "map[string]string"},
      {&typeid(std::map<std::string, StringMap>), "map[string]map[string]string"},
      {&typeid(std::vector<std::string>), "[]string"},
  };
  for (const auto& [info, name] : known) {
    if (*info == type) return name;
  }
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace quorvane

namespace quorvane {

// The whole text must match: the status inside a longer message does not count.
bool IsNotFound(const error& err) { return err && err.Error() == "404 Not Found"; }

}  // namespace quorvane
