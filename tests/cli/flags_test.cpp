/*
 * Pins how command-line arguments become flag values, error texts, usage text and exit statuses.
 * The two table tests register one boolean and one string flag on a fresh FlagSet for each row,
 * then call Parse, which fills the flags and returns a kind and an error. Usage is compared as one
 * whole string. ParseOrExit ends the process on an error or a help request, so it runs in
 * death-test children.
 */
#include "platform/cli/flags.h"

#include <gtest/gtest.h>

namespace {

using platform::cli::FlagSet;
using Kind = FlagSet::Result::Kind;

TEST(Flags, SyntaxForms) {
  struct Case {
    std::vector<std::string> args;
    bool debug;
    std::string name;
    std::vector<std::string> rest;
  };
  const std::vector<Case> cases = {
      {{}, false, "", {}},
      {{"-debug"}, true, "", {}},
      {{"--debug"}, true, "", {}},
      {{"-debug=true"}, true, "", {}},
      {{"--debug=1"}, true, "", {}},
      {{"-debug=t"}, true, "", {}},
      {{"-debug=TRUE"}, true, "", {}},
      {{"-debug", "-debug=false"}, false, "", {}},
      {{"-debug=F"}, false, "", {}},
      {{"-debug=0"}, false, "", {}},
      // A boolean flag takes no separate value: "false" is the first argument.
      {{"-debug", "false"}, true, "", {"false"}},
      {{"-name", "x"}, false, "x", {}},
      {{"--name=-y"}, false, "-y", {}},
      {{"-name", "-debug"}, false, "-debug", {}},
      {{"-name="}, false, "", {}},
      {{"--", "-debug"}, false, "", {"-debug"}},
      {{"-", "-debug"}, false, "", {"-", "-debug"}},
      {{"plain", "-debug"}, false, "", {"plain", "-debug"}},
  };
  for (const auto& tc : cases) {
    FlagSet flags("prog");
    // Registration returns references to the flags' storage, so they are bound before Parse and
    // read after it. A new FlagSet for each row keeps one row's values out of the next.
    bool& debug = flags.Bool("debug", false, "d");
    std::string& name = flags.String("name", "", "n");
    auto result = flags.Parse(tc.args);
    EXPECT_EQ(result.kind, Kind::Parsed) << testing::PrintToString(tc.args) << result.error;
    EXPECT_EQ(debug, tc.debug) << testing::PrintToString(tc.args);
    EXPECT_EQ(name, tc.name) << testing::PrintToString(tc.args);
    EXPECT_EQ(flags.Args(), tc.rest) << testing::PrintToString(tc.args);
  }
}

TEST(Flags, Errors) {
  struct Case {
    std::vector<std::string> args;
    Kind kind;
    std::string error;
  };
  // Messages about a known or undefined flag name it with one dash, so --verbose=1 reports
  // -verbose, while a syntax error repeats the argument as typed. Help is a kind of its own with
  // an empty error text.
  const std::vector<Case> cases = {
      {{"-x"}, Kind::Error, "flag provided but not defined: -x"},
      {{"--verbose=1"}, Kind::Error, "flag provided but not defined: -verbose"},
      {{"-debug=maybe"}, Kind::Error, "invalid boolean value \"maybe\" for -debug: parse error"},
      {{"-debug="}, Kind::Error, "invalid boolean value \"\" for -debug: parse error"},
      {{"-debug=yes"}, Kind::Error, "invalid boolean value \"yes\" for -debug: parse error"},
      {{"-name"}, Kind::Error, "flag needs an argument: -name"},
      {{"---debug"}, Kind::Error, "bad flag syntax: ---debug"},
      {{"-=x"}, Kind::Error, "bad flag syntax: -=x"},
      {{"-h"}, Kind::Help, ""},
      {{"--help"}, Kind::Help, ""},
      {{"-debug", "-help"}, Kind::Help, ""},
  };
  for (const auto& tc : cases) {
    FlagSet flags("prog");
    flags.Bool("debug", false, "d");
    flags.String("name", "", "n");
    auto result = flags.Parse(tc.args);
    EXPECT_EQ(result.kind, tc.kind) << testing::PrintToString(tc.args);
    EXPECT_EQ(result.error, tc.error) << testing::PrintToString(tc.args);
  }
}

// The flags are registered as name, debug, v and expected as debug, name, v. The one-letter
// boolean keeps its text on its own line after a tab, while longer names put it on the next. A
// false default is left out, a true one is shown, and a string default is quoted with its inner
// quote escaped.
TEST(Flags, UsageListsFlagsInNameOrderWithDefaults) {
  FlagSet flags("/bin/terraform-provider-x");
  flags.String("name", "a\"b", "the name");
  flags.Bool("debug", false, "set to true to run the provider with support for debuggers");
  flags.Bool("v", true, "verbose\nsecond line");
  EXPECT_EQ(flags.Usage(),
            "Usage of /bin/terraform-provider-x:\n"
            "  -debug\n"
            "    \tset to true to run the provider with support for debuggers\n"
            "  -name string\n"
            "    \tthe name (default \"a\\\"b\")\n"
            "  -v\tverbose\n"
            "    \tsecond line (default true)\n");
}

TEST(FlagsDeathTest, ParseOrExitEndsWithUsageAndStatus) {
  auto run = [](std::vector<const char*> argv) {
    FlagSet flags("prog");
    flags.Bool("debug", false, "d");
    flags.ParseOrExit(static_cast<int>(argv.size()), argv.data());
    // Status 7 differs from the 0 and 2 that ParseOrExit uses, so seeing it proves that the call
    // returned.
    std::exit(7);  // parsed: the caller goes on
  };
  // The pattern is matched against the child's standard error. Its anchors cover the whole output,
  // so the message must come first and the usage must end it.
  EXPECT_EXIT(run({"prog", "-nope"}), testing::ExitedWithCode(2),
              "^flag provided but not defined: -nope\nUsage of prog:\n  -debug\n    \td\n$");
  EXPECT_EXIT(run({"prog", "-debug=2"}), testing::ExitedWithCode(2), "invalid boolean value \"2\" for -debug");
  EXPECT_EXIT(run({"prog", "-help"}), testing::ExitedWithCode(0), "^Usage of prog:\n");
  EXPECT_EXIT(run({"prog", "--debug"}), testing::ExitedWithCode(7), "");
}

}  // namespace
