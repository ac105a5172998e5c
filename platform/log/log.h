// Structured logging to the plug-in host: one JSON object per line on
// standard error, which Terraform reads and re-logs under the plug-in's name.
//
// A Context is an immutable, cheaply copied value that carries the sink (where
// and at which levels entries go), the per-request fields and the masked
// texts. A default-constructed Context has no sink and writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::log {

enum class Level { Trace, Debug, Info, Warn, Error, Off };

// The loggers of the plug-in and their "@module" names.
enum class Logger {
  Provider,   // "provider": the provider's own messages
  Proto,      // "sdk.proto": the protocol layer
  Framework,  // "sdk.framework": the framework layer
};

using FieldValue = std::variant<std::string, std::int64_t, bool, double>;
using Fields = std::vector<std::pair<std::string, FieldValue>>;

// "trace", "debug", "info", "warn", "error", "off" in any letter case.
[[nodiscard]] std::optional<Level> ParseLevel(std::string_view text);

// The level of each logger.
struct Levels {
  Level provider = Level::Trace;
  Level proto = Level::Trace;
  Level framework = Level::Trace;

  [[nodiscard]] Level Of(Logger logger) const;
  // The same levels, none below `floor`.
  [[nodiscard]] Levels AtLeast(Level floor) const;
};

// Looks an environment variable up; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
[[nodiscard]] std::optional<std::string> ProcessEnvironment(const std::string& name);

// The levels that the host asks for: TF_LOG_PROVIDER_<TYPE> for the provider
// logger, TF_LOG_SDK for the platform's root, TF_LOG_SDK_PROTO and
// TF_LOG_SDK_FRAMEWORK for its loggers (unset: the root's level). Unset or
// unreadable values leave a logger at trace.
[[nodiscard]] Levels LevelsFromEnvironment(std::string_view provider_type,
                                           const EnvironmentLookup& lookup = ProcessEnvironment);

// The lowest level of the plug-in's entries that Terraform keeps: it re-logs
// them through its provider logger, whose level is TF_LOG_PROVIDER, else
// TF_LOG (case-insensitive; "JSON" and unknown texts mean trace), and which
// drops everything when both are unset or empty, or the level is "off".
// Entries below it are read and thrown away, so the plug-in need not write
// them.
[[nodiscard]] Level HostLevel(const EnvironmentLookup& lookup = ProcessEnvironment);

// Writes the whole text to standard error, retrying short writes.
void WriteStandardError(std::string_view text);

// Where entries go. Each entry reaches the writer as one complete line; lines
// of concurrent writers never interleave.
class Sink {
 public:
  using Writer = std::function<void(std::string_view line)>;

  Sink(Levels levels, Writer writer);

  // A sink writing to standard error, one write per line.
  [[nodiscard]] static std::shared_ptr<const Sink> StandardError(Levels levels);

  [[nodiscard]] const Levels& levels() const { return levels_; }
  void WriteLine(std::string_view line) const;

 private:
  Levels levels_;
  Writer writer_;
  mutable std::mutex mutex_;
};

class Context {
 public:
  Context() = default;
  explicit Context(std::shared_ptr<const Sink> sink);

  // A context whose entries carry one more field (a later value of the same
  // key replaces the earlier one).
  [[nodiscard]] Context WithField(std::string key, FieldValue value) const;
  [[nodiscard]] Context WithFields(const Fields& fields) const;
  // A context in which entries of `logger` have every occurrence of each
  // text replaced by "***", in the message and in every string field value.
  [[nodiscard]] Context MaskStrings(Logger logger, std::vector<std::string> texts) const;

  [[nodiscard]] bool Enabled(Logger logger, Level level) const;
  void Write(Logger logger, Level level, std::string_view message, const Fields& extra = {}) const;

  [[nodiscard]] const std::shared_ptr<const Sink>& sink() const { return sink_; }

 private:
  struct State;
  Context(std::shared_ptr<const Sink> sink, std::shared_ptr<const State> state);
  template <class Change>
  [[nodiscard]] Context With(Change&& change) const;

  std::shared_ptr<const Sink> sink_;
  std::shared_ptr<const State> state_;
};

// The provider's own logger.
inline void Trace(const Context& c, std::string_view m, const Fields& f = {}) {
  c.Write(Logger::Provider, Level::Trace, m, f);
}
inline void Debug(const Context& c, std::string_view m, const Fields& f = {}) {
  c.Write(Logger::Provider, Level::Debug, m, f);
}
inline void Info(const Context& c, std::string_view m, const Fields& f = {}) {
  c.Write(Logger::Provider, Level::Info, m, f);
}
inline void Warn(const Context& c, std::string_view m, const Fields& f = {}) {
  c.Write(Logger::Provider, Level::Warn, m, f);
}
inline void Error(const Context& c, std::string_view m, const Fields& f = {}) {
  c.Write(Logger::Provider, Level::Error, m, f);
}

// Masks the texts in the provider logger's entries written through the result.
[[nodiscard]] inline Context MaskMessageStrings(const Context& c, std::vector<std::string> texts) {
  return c.MaskStrings(Logger::Provider, std::move(texts));
}

}  // namespace platform::log
