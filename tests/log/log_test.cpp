/*
 * Checks the logger from the written line back to the settings that let it through. Most tests
 * write through a context whose sink collects lines in memory, then parse each line as JSON.
 * Contexts are values: adding fields or masks gives a new context and leaves the old one as it
 * was. Levels are read through a lookup function, so maps stand in for the process environment.
 * The last test instead sends the real standard error through a pipe to see whether lines from
 * many threads stay whole.
 */
#include "platform/log/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

namespace {

using platform::log::Context;
using platform::log::Level;
using platform::log::Levels;
using platform::log::Logger;
using platform::log::Sink;

// A sink that keeps every line, and the context that writes into it.
struct Captured {
  // Shared with the sink's callback, so the lines live as long as either side needs them.
  std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
  Context context;

  explicit Captured(Levels levels = {}) {
    // The callback captures this copy of the pointer and not `this`, so it does not depend on
    // where the Captured object lives.
    auto into = lines;
    context = Context(std::make_shared<const Sink>(levels, [into](std::string_view l) { into->emplace_back(l); }));
  }
  // An index past the end throws from at(). The one newline must be the last character; the parser
  // accepts it as white space.
  [[nodiscard]] nlohmann::json Entry(std::size_t i) const {
    const std::string& line = lines->at(i);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one entry per line";
    return nlohmann::json::parse(line);
  }
};

TEST(LogLine, CarriesLevelMessageModuleTimestampAndFields) {
  Captured c;
  auto ctx = c.context.WithField("tf_rpc", "ConfigureProvider").WithField("tf_req_id", "r1");
  platform::log::Info(ctx, "Initializing the Quorvane API client", {{"count", std::int64_t{3}}, {"ok", true}});
  // Write names its logger, while the free functions such as Info write as the provider; the
  // @module values below show both.
  ctx.Write(Logger::Proto, Level::Trace, "Received request");
  ctx.Write(Logger::Framework, Level::Warn, "careful", {{"ratio", 0.5}});
  platform::log::Error(ctx, "bad");

  // ASSERT, so that a missing line ends the test here and does not throw in Entry.
  ASSERT_EQ(c.lines->size(), 4u);
  auto e = c.Entry(0);
  EXPECT_EQ(e["@level"], "info");
  EXPECT_EQ(e["@message"], "Initializing the Quorvane API client");
  EXPECT_EQ(e["@module"], "provider");
  EXPECT_EQ(e["tf_rpc"], "ConfigureProvider");
  EXPECT_EQ(e["tf_req_id"], "r1");
  EXPECT_EQ(e["count"], 3);
  EXPECT_EQ(e["ok"], true);
  // The form is fixed: UTC with a "Z" and exactly six digits for the fraction of a second.
  EXPECT_TRUE(std::regex_match(e["@timestamp"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)")))
      << e["@timestamp"];
  EXPECT_EQ(c.Entry(1)["@module"], "sdk.proto");
  EXPECT_EQ(c.Entry(1)["@level"], "trace");
  EXPECT_EQ(c.Entry(2)["@module"], "sdk.framework");
  EXPECT_EQ(c.Entry(2)["@level"], "warn");
  EXPECT_EQ(c.Entry(2)["ratio"], 0.5);
  EXPECT_EQ(c.Entry(3)["@level"], "error");
}

TEST(LogLine, LaterFieldValuesReplaceEarlierOnesAndContextsStayUnchanged) {
  Captured c;
  auto base = c.context.WithField("k", "one");
  auto derived = base.WithFields({{"k", "two"}, {"other", std::int64_t{1}}});
  // Logged only after `derived` was made, so a change to the shared fields would show up in this
  // line.
  platform::log::Info(base, "m");
  platform::log::Info(derived, "m");
  // The fields of a single call come last and win: "one" from the base, "two" from the derived
  // context, "three" here.
  platform::log::Info(derived, "m", {{"k", "three"}});
  EXPECT_EQ(c.Entry(0)["k"], "one");
  EXPECT_FALSE(c.Entry(0).contains("other"));
  EXPECT_EQ(c.Entry(1)["k"], "two");
  EXPECT_EQ(c.Entry(2)["k"], "three");
}

TEST(LogLine, TextsAreEscapedAndInvalidUtf8DoesNotBreakTheLine) {
  Captured c;
  // The spaces after \x01 and \xfe also end the escapes: a hex escape takes every hex digit that
  // follows, so the "e" of "end" would otherwise join \xfe.
  platform::log::Info(c.context, "line one\nline \"two\"\t\x01 \xff\xfe end");
  ASSERT_EQ(c.lines->size(), 1u);
  const auto message = c.Entry(0)["@message"].get<std::string>();
  // 21 characters reach through \x01. What becomes of the two invalid bytes after it is left open;
  // only the text on both sides has to survive.
  EXPECT_EQ(message.substr(0, 21), "line one\nline \"two\"\t\x01");
  EXPECT_EQ(message.substr(message.size() - 4), " end");
}

TEST(LogContext, WithoutSinkWritesNothing) {
  Context none;
  EXPECT_FALSE(none.Enabled(Logger::Provider, Level::Error));
  platform::log::Error(none.WithField("a", "b"), "nothing");  // must not crash
}

TEST(LogLevels, EntriesBelowTheLoggersLevelAreDropped) {
  Captured c(Levels{.provider = Level::Warn, .proto = Level::Off, .framework = Level::Debug});
  platform::log::Info(c.context, "dropped");
  platform::log::Warn(c.context, "kept");
  c.context.Write(Logger::Proto, Level::Error, "dropped: proto is off");
  c.context.Write(Logger::Framework, Level::Trace, "dropped");
  c.context.Write(Logger::Framework, Level::Debug, "kept");
  // Off is a threshold and not a severity, so the entry is dropped although the provider logger is
  // on.
  c.context.Write(Logger::Provider, Level::Off, "never written");
  ASSERT_EQ(c.lines->size(), 2u);
  EXPECT_EQ(c.Entry(0)["@message"], "kept");
  EXPECT_EQ(c.Entry(1)["@module"], "sdk.framework");
}

TEST(LogLevels, FromEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    Levels want;
  };
  // The wanted levels stand in the order provider, proto, framework. A variable for one SDK logger
  // beats TF_LOG_SDK: "off" with "debug" for proto gives proto Debug and framework Off. Case does
  // not matter, and what is unset stays at Trace.
  const std::vector<Case> cases = {
      {{}, {Level::Trace, Level::Trace, Level::Trace}},
      {{{"TF_LOG_PROVIDER_QUORVANE", "info"}}, {Level::Info, Level::Trace, Level::Trace}},
      {{{"TF_LOG_PROVIDER_QUORVANE", "WARN"}, {"TF_LOG_SDK", "error"}}, {Level::Warn, Level::Error, Level::Error}},
      {{{"TF_LOG_SDK", "off"}, {"TF_LOG_SDK_PROTO", "debug"}}, {Level::Trace, Level::Debug, Level::Off}},
      {{{"TF_LOG_SDK", "info"}, {"TF_LOG_SDK_FRAMEWORK", "Trace"}}, {Level::Trace, Level::Info, Level::Trace}},
      // Another provider's variable and unreadable values change nothing.
      {{{"TF_LOG_PROVIDER_OTHER", "off"}, {"TF_LOG_SDK", "verbose"}}, {Level::Trace, Level::Trace, Level::Trace}},
      {{{"TF_LOG_PROVIDER", "off"}}, {Level::Trace, Level::Trace, Level::Trace}},
  };
  for (const auto& tc : cases) {
    // Unset is nullopt, which differs from a variable set to the empty string.
    auto lookup = [&](const std::string& name) -> std::optional<std::string> {
      auto it = tc.env.find(name);
      return it == tc.env.end() ? std::nullopt : std::optional(it->second);
    };
    // The name is given in lower case, while the variable that it selects ends in upper case.
    auto got = platform::log::LevelsFromEnvironment("quorvane", lookup);
    EXPECT_EQ(got.provider, tc.want.provider) << testing::PrintToString(tc.env);
    EXPECT_EQ(got.proto, tc.want.proto) << testing::PrintToString(tc.env);
    EXPECT_EQ(got.framework, tc.want.framework) << testing::PrintToString(tc.env);
  }
}

TEST(LogLevels, HostLevelIsTerraformsProviderLevel) {
  struct Case {
    std::map<std::string, std::string> env;
    Level want;
  };
  // TF_LOG_PROVIDER wins over TF_LOG unless it is empty, which counts as unset. With neither set
  // the level is Off, not Trace as above. Any word that is not a level means Trace, and " info" is
  // such a word because white space is not trimmed.
  const std::vector<Case> cases = {
      {{}, Level::Off},
      {{{"TF_LOG", ""}}, Level::Off},
      {{{"TF_LOG_CORE", "trace"}, {"TF_LOG_SDK", "trace"}}, Level::Off},
      {{{"TF_LOG", "Debug"}}, Level::Debug},
      {{{"TF_LOG", "off"}}, Level::Off},
      {{{"TF_LOG", "JSON"}}, Level::Trace},
      {{{"TF_LOG", "verbose"}}, Level::Trace},
      {{{"TF_LOG", " info"}}, Level::Trace},
      {{{"TF_LOG_PROVIDER", "warn"}}, Level::Warn},
      {{{"TF_LOG", "trace"}, {"TF_LOG_PROVIDER", "error"}}, Level::Error},
      {{{"TF_LOG", "trace"}, {"TF_LOG_PROVIDER", "off"}}, Level::Off},
      {{{"TF_LOG", "info"}, {"TF_LOG_PROVIDER", ""}}, Level::Info},
  };
  for (const auto& tc : cases) {
    auto lookup = [&](const std::string& name) -> std::optional<std::string> {
      auto it = tc.env.find(name);
      return it == tc.env.end() ? std::nullopt : std::optional(it->second);
    };
    EXPECT_EQ(platform::log::HostLevel(lookup), tc.want) << testing::PrintToString(tc.env);
  }
  // AtLeast only raises thresholds: Trace and Debug become Info, while Error is already stricter
  // and stays.
  const Levels capped = Levels{Level::Trace, Level::Error, Level::Debug}.AtLeast(Level::Info);
  EXPECT_EQ(capped.provider, Level::Info);
  EXPECT_EQ(capped.proto, Level::Error);
  EXPECT_EQ(capped.framework, Level::Info);
}

TEST(LogMasking, ReplacesEveryOccurrenceInMessageAndStringFields) {
  Captured c;
  // The user field is set before the mask and is still hidden, so masking covers fields that the
  // context already holds.
  auto ctx = platform::log::MaskMessageStrings(c.context.WithField("user", "admin@example.com"),
                                               {"admin@example.com", "s3cret"});
  platform::log::Debug(ctx, "login admin@example.com with s3cret, again s3cret",
                       {{"password", "xs3cretx"}, {"n", std::int64_t{7}}});
  auto e = c.Entry(0);
  EXPECT_EQ(e["@message"], "login *** with ***, again ***");
  EXPECT_EQ(e["user"], "***");
  // Matches inside a longer text are replaced too, and the characters around them stay.
  EXPECT_EQ(e["password"], "x***x");
  EXPECT_EQ(e["n"], 7);
}

// The shorter secret is given first on purpose, so the order of the list must not decide. The
// empty text has to be skipped, since it would match at every position.
TEST(LogMasking, LongerTextsWinAndEmptyTextsAreIgnored) {
  Captured c;
  // "pass" first would leave "word123" of the longer secret readable.
  auto ctx = platform::log::MaskMessageStrings(c.context, {"pass", "", "password123"});
  platform::log::Info(ctx, "password123 pass");
  EXPECT_EQ(c.Entry(0)["@message"], "*** ***");
}

TEST(LogMasking, AppliesOnlyToTheMaskedLoggerAndOnlyDownstream) {
  Captured c;
  auto masked = c.context.MaskStrings(Logger::Proto, {"token"});
  masked.Write(Logger::Proto, Level::Info, "token");
  masked.Write(Logger::Provider, Level::Info, "token");
  // The original context is used after the masked one was derived, and must still write the text
  // in the clear.
  c.context.Write(Logger::Proto, Level::Info, "token");
  // Masks add up: the new context hides "other" and still hides "token".
  auto more = masked.MaskStrings(Logger::Proto, {"other"});
  more.Write(Logger::Proto, Level::Info, "token other");
  EXPECT_EQ(c.Entry(0)["@message"], "***");
  EXPECT_EQ(c.Entry(1)["@message"], "token");
  EXPECT_EQ(c.Entry(2)["@message"], "token");
  EXPECT_EQ(c.Entry(3)["@message"], "*** ***");
}

// Lines longer than a pipe's atomic write size, from many threads at once,
// still arrive whole on standard error.
TEST(LogSink, ConcurrentLinesOnStandardErrorNeverInterleave) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Kept so that standard error can be put back after the test has pointed it at the pipe.
  const int saved = dup(STDERR_FILENO);
  ASSERT_EQ(dup2(fds[1], STDERR_FILENO), STDERR_FILENO);
  // Descriptor 2 is now the only write end. If this one stayed open, the reader would never see
  // the end of the pipe and the join would hang.
  close(fds[1]);

  std::string received;
  // Has to run alongside the writers: 1600 lines of over 10000 bytes are more than 16 MB, far
  // beyond what a pipe holds, so without a reader the writers would block.
  std::thread reader([&] {
    char buf[65536];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) received.append(buf, static_cast<std::size_t>(n));
  });
  {
    Context ctx(Sink::StandardError({}));
    const std::string big(10000, 'x');
    std::vector<std::thread> writers;
    writers.reserve(8);
    for (int t = 0; t < 8; ++t) {
      // `t` is copied because the loop goes on changing it; the context and the text may be
      // references, as both outlive the joins below.
      writers.emplace_back([&, t] {
        for (int i = 0; i < 200; ++i) platform::log::Info(ctx, big, {{"t", std::int64_t{t}}});
      });
    }
    for (auto& w : writers) w.join();
  }
  // Restoring standard error closes the last write end, which ends the reader's loop, so it must
  // come before the join.
  dup2(saved, STDERR_FILENO);
  close(saved);
  // After the join `received` belongs to this thread alone and needs no lock.
  reader.join();
  close(fds[0]);

  std::size_t count = 0;
  std::size_t start = 0;
  for (auto nl = received.find('\n'); nl != std::string::npos; nl = received.find('\n', start)) {
    // Two interleaved lines would fail to parse or have a message of the wrong length.
    auto e = nlohmann::json::parse(received.substr(start, nl - start));
    EXPECT_EQ(e["@message"].get<std::string>().size(), 10000u);
    start = nl + 1;
    ++count;
  }
  // Nothing may be left after the last newline, such as a line that was cut short.
  EXPECT_EQ(start, received.size());
  // 8 threads with 200 lines each.
  EXPECT_EQ(count, 1600u);
}

}  // namespace
