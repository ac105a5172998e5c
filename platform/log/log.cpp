/*
 * Filters, masks and serialises log entries and hands each one to a sink as a JSON line. The
 * environment functions work out the levels a sink is built with. Contexts share their state
 * through pointers to const: each change copies the state, edits the copy and returns a new
 * Context, so copies held elsewhere are unaffected. Write tests the level first, then merges
 * fields, masks texts, adds the reserved "@" keys and passes the line on under the sink's lock.
 */
#include "platform/log/log.h"
#include "platform/log/write.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

namespace platform::log {
namespace {

// Must equal the number of Logger enumerators, because Index uses their numeric values as
// positions in the mask array.
constexpr std::size_t kLoggerCount = 3;

std::size_t Index(Logger logger) { return static_cast<std::size_t>(logger); }

std::string_view ModuleName(Logger logger) {
  switch (logger) {
    case Logger::Provider: return "provider";
    case Logger::Proto: return "sdk.proto";
    case Logger::Framework: return "sdk.framework";
  }
  return "provider";
}

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::Trace: return "trace";
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
    case Level::Off: break;
  }
  return "off";
}

// 2006-01-02T15:04:05.000000Z
std::string Timestamp(std::chrono::system_clock::time_point now) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  // Whole seconds go through the calendar conversion and the remainder becomes the fraction:
  // 1,500,000 microseconds give second 1 and ".500000".
  const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
  std::tm utc{};
  // Fills the caller's own struct, where gmtime would use storage shared between threads.
  gmtime_r(&seconds, &utc);
  std::array<char, 64> buf{};
  std::size_t n = std::strftime(buf.data(), buf.size(), "%Y-%m-%dT%H:%M:%S", &utc);
  // Continues at n, where strftime stopped. A four-digit year takes 19 characters and the fraction
  // with its Z 8 more, well within the buffer.
  std::snprintf(buf.data() + n, buf.size() - n, ".%06dZ", static_cast<int>(micros % 1'000'000));
  return buf.data();
}

void ReplaceAll(std::string& text, const std::string& needle) {
  static constexpr std::string_view kMask = "***";
  // The search resumes behind the inserted mask. Otherwise a needle such as "*" would match its
  // own replacement forever. The needle must not be empty, which MaskStrings ensures.
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + kMask.size())) {
    text.replace(at, needle.size(), kMask);
  }
}

void SetField(Fields& fields, std::string key, FieldValue value) {
  // A linear search keeps the fields in the order they were first added, and a replaced value
  // keeps its place.
  auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
  if (it != fields.end()) {
    it->second = std::move(value);
  } else {
    fields.emplace_back(std::move(key), std::move(value));
  }
}

}  // namespace

std::optional<Level> ParseLevel(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter matters, as tolower is undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::pair<std::string_view, Level>, 6> kNames{{{"trace", Level::Trace},
                                                                             {"debug", Level::Debug},
                                                                             {"info", Level::Info},
                                                                             {"warn", Level::Warn},
                                                                             {"error", Level::Error},
                                                                             {"off", Level::Off}}};
  for (const auto& [name, level] : kNames) {
    if (lower == name) return level;
  }
  return std::nullopt;
}

Level Levels::Of(Logger logger) const {
  switch (logger) {
    case Logger::Provider: return provider;
    case Logger::Proto: return proto;
    case Logger::Framework: return framework;
  }
  return Level::Off;
}

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Levels LevelsFromEnvironment(std::string_view provider_type, const EnvironmentLookup& lookup) {
  auto level_of = [&](const std::string& name) -> std::optional<Level> {
    auto value = lookup(name);
    // An unset variable and an unreadable text both give nullopt, so the callers' defaults cover
    // both.
    return value ? ParseLevel(*value) : std::nullopt;
  };
  std::string provider_var = "TF_LOG_PROVIDER_";
  for (unsigned char c : provider_type) provider_var.push_back(static_cast<char>(std::toupper(c)));

  Levels levels;
  levels.provider = level_of(provider_var).value_or(Level::Trace);
  // The root serves only as a fallback: with TF_LOG_SDK=warn and TF_LOG_SDK_PROTO=debug, proto
  // gets debug and framework gets warn.
  const Level root = level_of("TF_LOG_SDK").value_or(Level::Trace);
  levels.proto = level_of("TF_LOG_SDK_PROTO").value_or(root);
  levels.framework = level_of("TF_LOG_SDK_FRAMEWORK").value_or(root);
  return levels;
}

Levels Levels::AtLeast(Level floor) const {
  return {
      .provider = std::max(provider, floor), .proto = std::max(proto, floor), .framework = std::max(framework, floor)};
}

Level HostLevel(const EnvironmentLookup& lookup) {
  std::optional<std::string> text = lookup("TF_LOG_PROVIDER");
  // An empty variable counts as unset, so it falls through to the next one.
  if (!text || text->empty()) text = lookup("TF_LOG");
  if (!text || text->empty()) return Level::Off;
  if (const auto level = ParseLevel(*text)) return *level;
  return Level::Trace;  // "JSON", or a text Terraform does not know
}

// Returns 0 once everything is written, else an errno value; part of the text may then already be
// out.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Without this a write that makes no progress would loop forever.
    if (n == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The result is dropped on purpose: logging failures do not reach the caller.
void WriteStandardError(std::string_view text) { (void)WriteAll(STDERR_FILENO, text); }

Sink::Sink(Levels levels, Writer writer) : levels_(levels), writer_(std::move(writer)) {}

std::shared_ptr<const Sink> Sink::StandardError(Levels levels) {
  return std::make_shared<const Sink>(levels, WriteStandardError);
}

void Sink::WriteLine(std::string_view line) const {
  // The writer runs while the lock is held, so it must not log through the same sink, because the
  // mutex is not recursive.
  const std::lock_guard lock(mutex_);
  writer_(line);
}

struct Context::State {
  Fields fields;
  // Masked texts per logger, longest first so that a text containing another
  // is masked whole.
  std::array<std::vector<std::string>, kLoggerCount> masks;
};

Context::Context(std::shared_ptr<const Sink> sink) : sink_(std::move(sink)) {}

Context::Context(std::shared_ptr<const Sink> sink, std::shared_ptr<const State> state)
    : sink_(std::move(sink)), state_(std::move(state)) {}

template <class Change>
Context Context::With(Change&& change) const {
  // Starts from a copy or, for a context without state, from an empty one; the state that others
  // share is never edited.
  auto next = state_ ? std::make_shared<State>(*state_) : std::make_shared<State>();
  change(*next);
  return Context(sink_, std::move(next));
}

Context Context::WithField(std::string key, FieldValue value) const {
  return With([&](State& s) { SetField(s.fields, std::move(key), std::move(value)); });
}

Context Context::WithFields(const Fields& fields) const {
  return With([&](State& s) {
    for (const auto& [key, value] : fields) SetField(s.fields, key, value);
  });
}

Context Context::MaskStrings(Logger logger, std::vector<std::string> texts) const {
  return With([&](State& s) {
    auto& masks = s.masks[Index(logger)];
    for (auto& text : texts) {
      // An empty text would match at every position and keep ReplaceAll from ending.
      if (!text.empty()) masks.push_back(std::move(text));
    }
    // Sorts old and new masks together. With "abc" and "abcdef", the longer goes first and
    // "abcdef" becomes "***"; the other way round, "***def" would remain.
    std::stable_sort(masks.begin(), masks.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  });
}

bool Context::Enabled(Logger logger, Level level) const {
  // Off is a threshold, not a level for entries; without its own test an entry at Off would pass
  // every threshold.
  return sink_ != nullptr && level != Level::Off && level >= sink_->levels().Of(logger);
}

void Context::Write(Logger logger, Level level, std::string_view message, const Fields& extra) const {
  if (!Enabled(logger, level)) return;

  // Works on a copy, as the state is shared. Fields given with the call replace context fields of
  // the same key, and masking comes after the merge so that it covers both.
  Fields fields = state_ ? state_->fields : Fields{};
  for (const auto& [key, value] : extra) SetField(fields, key, value);
  std::string text(message);
  if (state_) {
    for (const auto& mask : state_->masks[Index(logger)]) {
      ReplaceAll(text, mask);
      for (auto& field : fields) {
        if (auto* s = std::get_if<std::string>(&field.second)) ReplaceAll(*s, mask);
      }
    }
  }

  nlohmann::json entry = nlohmann::json::object();
  for (auto& [key, value] : fields) {
    // Visiting keeps the JSON type, so numbers and bools are not turned into strings.
    std::visit([&, &k = key](auto& v) { entry[k] = std::move(v); }, value);
  }
  // Set after the fields, so a field named like a reserved key cannot displace it.
  entry["@level"] = LevelName(level);
  entry["@message"] = std::move(text);
  entry["@module"] = ModuleName(logger);
  entry["@timestamp"] = Timestamp(std::chrono::system_clock::now());

  // Without indentation, and with line breaks in strings escaped, the entry stays on one line. The
  // replace handler substitutes invalid UTF-8, where the default one would throw.
  std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line.push_back('\n');
  sink_->WriteLine(line);
}

}  // namespace platform::log
