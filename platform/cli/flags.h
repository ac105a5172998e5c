// Command-line flags in the platform's syntax: "-name", "--name",
// "-name=value", and "-name value" for flags that are not boolean. Parsing
// stops at the first argument that is not a flag, or after "--".
#pragma once

#include <deque>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace platform::cli {

class FlagSet {
 public:
  explicit FlagSet(std::string program);

  // Defines a flag. The returned reference holds the flag's value and stays
  // valid as long as the FlagSet.
  bool& Bool(std::string name, bool default_value, std::string usage);
  std::string& String(std::string name, std::string default_value, std::string usage);

  struct Result {
    enum class Kind { Parsed, Help, Error } kind = Kind::Parsed;
    std::string error;  // for Error: "flag provided but not defined: -x", ...
  };
  // Parses the arguments that follow the program name.
  Result Parse(std::span<const std::string> args);
  // Parses argv[1...]. On an error writes the error and the usage text to
  // standard error and ends the process with status 2; for -h or -help writes
  // the usage text and ends it with status 0.
  void ParseOrExit(int argc, const char* const* argv);

  // "Usage of <program>:" and one entry per flag, in name order.
  [[nodiscard]] std::string Usage() const;
  // The arguments left after the flags.
  [[nodiscard]] const std::vector<std::string>& Args() const { return args_; }

 private:
  struct Flag {
    std::string name;
    std::string usage;
    std::variant<bool, std::string> value;
    std::variant<bool, std::string> default_value;
  };
  Flag* Find(std::string_view name);
  Flag& Define(std::string name, const std::variant<bool, std::string>& default_value, std::string usage);

  std::string program_;
  std::deque<Flag> flags_;  // a deque keeps the references handed out valid
  std::vector<std::string> args_;
};

}  // namespace platform::cli
