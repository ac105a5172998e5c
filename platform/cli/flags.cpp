#include "platform/cli/flags.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/log/log.h"

namespace platform::cli {
namespace {

// Matches whole spellings, case included: "True" passes, while "tRUE", "yes" and an empty text
// give no value, which Parse reports as an error.
std::optional<bool> ParseBool(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kTrue{"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse{"0", "f", "F", "FALSE", "false", "False"};
  if (std::find(kTrue.begin(), kTrue.end(), text) != kTrue.end()) return true;
  if (std::find(kFalse.begin(), kFalse.end(), text) != kFalse.end()) return false;
  return std::nullopt;
}

// A double-quoted text with quotes, backslashes and control bytes escaped.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up pass unchanged; as negative chars they would compare
  // below 0x20 and be escaped. A tab, byte 9, becomes \x09.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7f) {
      std::array<char, 8> buf{};
      std::snprintf(buf.data(), buf.size(), "\\x%02x", c);
      out += buf.data();
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

}  // namespace

FlagSet::FlagSet(std::string program) : program_(std::move(program)) {}

FlagSet::Flag& FlagSet::Define(std::string name, const std::variant<bool, std::string>& default_value,
                               std::string usage) {
  return flags_.emplace_back(Flag{std::move(name), std::move(usage), default_value, default_value});
}

bool& FlagSet::Bool(std::string name, bool default_value, std::string usage) {
  return std::get<bool>(Define(std::move(name), default_value, std::move(usage)).value);
}

std::string& FlagSet::String(std::string name, std::string default_value, std::string usage) {
  return std::get<std::string>(Define(std::move(name), std::move(default_value), std::move(usage)).value);
}

FlagSet::Flag* FlagSet::Find(std::string_view name) {
  auto it = std::find_if(flags_.begin(), flags_.end(), [&](const Flag& f) { return f.name == name; });
  return it == flags_.end() ? nullptr : &*it;
}

FlagSet::Result FlagSet::Parse(std::span<const std::string> args) {
  using Kind = Result::Kind;
  args_.clear();
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone dash, or a word that does not start with one, is the first plain argument and ends
    // the flags; whatever follows it is not parsed.
    if (arg.size() < 2 || arg[0] != '-') break;
    std::size_t dashes = 1;
    if (arg[1] == '-') {
      dashes = 2;
      if (arg.size() == 2) {  // "--" ends the flags
        ++i;
        break;
      }
    }
    std::string_view name = std::string_view(arg).substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') return {Kind::Error, "bad flag syntax: " + arg};

    std::optional<std::string_view> value;
    // Splits at the first equals sign: "-name=a=b" gives the name "name" and the value "a=b".
    if (auto eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    Flag* flag = Find(name);
    if (flag == nullptr) {
      // Tried only after the lookup fails, so a program can define its own help or h flag.
      if (name == "help" || name == "h") return {Kind::Help, {}};
      return {Kind::Error, "flag provided but not defined: -" + std::string(name)};
    }
    if (auto* b = std::get_if<bool>(&flag->value)) {
      // A boolean never takes the next argument: "-debug false" sets debug to true and leaves
      // "false" as the first plain argument.
      if (!value) {
        *b = true;
        continue;
      }
      auto parsed = ParseBool(*value);
      if (!parsed) {
        return {Kind::Error, "invalid boolean value " + Quote(*value) + " for -" + std::string(name) + ": parse error"};
      }
      *b = *parsed;
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) return {Kind::Error, "flag needs an argument: -" + std::string(name)};
      // The next argument is taken even when it starts with a dash, and moving i on keeps the loop
      // from reading it again as a flag.
      value = args[++i];
    }
    std::get<std::string>(flag->value) = std::string(*value);
  }
  args_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return {};
}

void FlagSet::ParseOrExit(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const Result result = Parse(args);
  switch (result.kind) {
    case Result::Kind::Parsed: return;
    // Asking for help counts as success and exits with 0; a bad command line exits with 2 and
    // shows the error above the same help.
    case Result::Kind::Help: log::WriteStandardError(Usage()); std::exit(0);
    case Result::Kind::Error: log::WriteStandardError(result.error + "\n" + Usage()); std::exit(2);
  }
}

std::string FlagSet::Usage() const {
  std::vector<const Flag*> sorted;
  sorted.reserve(flags_.size());
  for (const auto& f : flags_) sorted.push_back(&f);
  std::sort(sorted.begin(), sorted.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });

  std::string out = "Usage of " + program_ + ":\n";
  for (const Flag* f : sorted) {
    std::string line = "  -" + f->name;
    if (std::holds_alternative<std::string>(f->value)) line += " string";
    // A one-letter boolean flag keeps its help on the same line.
    line += line.size() <= 4 ? "\t" : "\n    \t";
    for (char c : f->usage) line += c == '\n' ? std::string("\n    \t") : std::string(1, c);
    if (const auto* s = std::get_if<std::string>(&f->default_value); s != nullptr && !s->empty()) {
      line += " (default " + Quote(*s) + ")";
    } else if (const auto* b = std::get_if<bool>(&f->default_value); b != nullptr && *b) {
      line += " (default true)";
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace platform::cli
