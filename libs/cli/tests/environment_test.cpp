// Values from environment variables: the command line first, then the
// environment, then the default; each parse reads the environment it is given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/value_parsers.hpp"

namespace cli = vennastrel::cli;

namespace {

using cli::ValueSource;

// One argument per kind of environment input: an integer with default 3, a negatable on/off flag,
// a counter, a string whose empty variable still counts, a string without that allowance, and a
// choice of two values that allows empty; the command is frozen once all are added.
cli::Command environment_command() {
  cli::Command command("pack");
  command
      .arg(cli::Arg("level")
               .long_name("level")
               .value_name("N")
               .value_parser(cli::integer_parser<int>())
               .default_value("3")
               .env("PACK_LEVEL")
               .help("How hard to squeeze"))
      .arg(cli::Arg("color")
               .long_name("color")
               .negation("no-color")
               .action(cli::ArgAction::SetTrue)
               .env("PACK_COLOR"))
      .arg(cli::Arg("verbose").short_name(U'v').action(cli::ArgAction::Count).env("PACK_VERBOSE"))
      .arg(cli::Arg("name").long_name("name").env("PACK_NAME").env_allow_empty())
      .arg(cli::Arg("tag").long_name("tag").env("PACK_TAG"))
      .arg(cli::Arg("mode")
               .long_name("mode")
               .possible_values({{"fast", "", false}, {"slow", "", false}})
               .env("PACK_MODE")
               .env_allow_empty());
  command.freeze();
  return command;
}

// Pairs a value, as text, with where it came from, so a single EXPECT_EQ checks both and a failure
// prints both.
struct Sourced {
  std::string value;  // as text
  ValueSource source;
  friend bool operator==(const Sourced&, const Sourced&) = default;
};
// The source prints as its underlying integer, enough to tell the enumerators apart in a failure
// message.
std::ostream& operator<<(std::ostream& out, const Sourced& sourced) {
  return out << sourced.value << " from " << static_cast<int>(sourced.source);
}

// Precedence is command line, then environment, then default; an empty variable counts as unset
// unless the argument allows empty; of duplicate names the first pair wins; a variable holding a
// false or zero value still reports Environment as its source, not Default.
TEST(Environment, TheCommandLineThenTheEnvironmentThenTheDefault) {
  const struct {
    cli::Environment::Variables variables;
    std::vector<std::string> line;
    Sourced level, color, verbose;
    // Only name has no default, so it is nullopt when neither the line nor the environment gives
    // it, and "" when PACK_NAME is set empty.
    std::optional<std::string> name;
  } cases[] = {
      {{},
       {"pack"},
       {"3", ValueSource::Default},
       {"0", ValueSource::Default},
       {"0", ValueSource::Default},
       {}},
      {{{"PACK_LEVEL", "5"}},
       {"pack"},
       {"5", ValueSource::Environment},
       {"0", ValueSource::Default},
       {"0", ValueSource::Default},
       {}},
      {{{"PACK_LEVEL", "5"}},
       {"pack", "--level", "7"},
       {"7", ValueSource::CommandLine},
       {"0", ValueSource::Default},
       {"0", ValueSource::Default},
       {}},
      // Empty counts as unset, unless the argument allows it.
      {{{"PACK_LEVEL", ""}, {"PACK_NAME", ""}},
       {"pack"},
       {"3", ValueSource::Default},
       {"0", ValueSource::Default},
       {"0", ValueSource::Default},
       ""},
      // The first of two pairs with one name wins.
      {{{"PACK_LEVEL", "8"}, {"PACK_LEVEL", "9"}, {"PACK_NAME", "box"}},
       {"pack"},
       {"8", ValueSource::Environment},
       {"0", ValueSource::Default},
       {"0", ValueSource::Default},
       "box"},
      {{{"PACK_COLOR", "yes"}, {"PACK_VERBOSE", "2"}},
       {"pack"},
       {"3", ValueSource::Default},
       {"1", ValueSource::Environment},
       {"2", ValueSource::Environment},
       {}},
      {{{"PACK_COLOR", "0"}, {"PACK_VERBOSE", "0"}},
       {"pack"},
       {"3", ValueSource::Default},
       {"0", ValueSource::Environment},
       {"0", ValueSource::Environment},
       {}},
      {{{"PACK_COLOR", "on"}, {"PACK_VERBOSE", "5"}},
       {"pack", "--no-color", "-v"},
       {"3", ValueSource::Default},
       {"0", ValueSource::CommandLine},
       {"1", ValueSource::CommandLine},
       {}},
  };
  const auto command = environment_command();
  for (const auto& c : cases) {
    // The label joins the variables with the last word of the line, enough to tell the cases
    // apart.
    const auto shown = testing::PrintToString(c.variables) + " " + c.line.back();
    // Environment::of exposes only the listed pairs, so the process's own variables cannot leak
    // into any case.
    auto matches = command.try_parse(c.line, cli::Environment::of(c.variables));
    ASSERT_TRUE(matches) << shown << ": " << diagnostic_form(matches.error());
    // std::to_string of a bool gives "1" or "0", which is why the colour rows expect those
    // strings.
    EXPECT_EQ((Sourced{std::to_string(*matches->get_one<int>("level")), *matches->source("level")}),
              c.level)
        << shown;
    EXPECT_EQ(
        (Sourced{std::to_string(*matches->get_one<bool>("color")), *matches->source("color")}),
        c.color)
        << shown;
    // A counter read from the environment is parsed as a number: PACK_VERBOSE=2 gives 2, while one
    // -v on the line replaces a variable of 5 with a count of 1.
    EXPECT_EQ((Sourced{std::to_string(*matches->get_one<std::size_t>("verbose")),
                       *matches->source("verbose")}),
              c.verbose)
        << shown;
    EXPECT_EQ(matches->get_one<std::string>("name"), c.name) << shown;
  }
}

// A variable's text passes through the same value parser as the command line, and the error names
// the variable; PACK_MODE is allowed to be empty, yet "" is still checked against the possible
// values and fails as InvalidValue.
TEST(Environment, AValueFromTheEnvironmentIsParsedAndItsErrorNamesTheVariable) {
  const std::string more = "\n\nFor more information, try '--help'.\n";
  const struct {
    cli::Environment::Variables variables;
    cli::ErrorKind kind;
    std::string text;
  } cases[] = {
      {{{"PACK_LEVEL", "x"}},
       cli::ErrorKind::ValueValidation,
       "error: invalid value \"x\" for '--level <N>' from the environment variable 'PACK_LEVEL': "
       "expected a whole number" +
           more},
      {{{"PACK_COLOR", "maybe"}},
       cli::ErrorKind::ValueValidation,
       "error: invalid value \"maybe\" for '--color' from the environment variable 'PACK_COLOR': "
       "expected one of true, false, yes, no, on, off, 1 or 0" +
           more},
      {{{"PACK_VERBOSE", "-1"}},
       cli::ErrorKind::ValueValidation,
       "error: invalid value \"-1\" for '-v' from the environment variable 'PACK_VERBOSE': too "
       "small; the minimum is 0" +
           more},
      {{{"PACK_MODE", ""}},
       cli::ErrorKind::InvalidValue,
       "error: invalid value \"\" for '--mode <mode>' from the environment variable "
       "'PACK_MODE'\n  [possible values: fast, slow]" +
           more},
      {{{"PACK_TAG", "\xFF"}},
       cli::ErrorKind::InvalidUtf8,
       "error: invalid UTF-8 was detected in the environment variable 'PACK_TAG'\n\nUsage: pack "
       "[OPTIONS]" +
           more},
  };
  const auto command = environment_command();
  for (const auto& c : cases) {
    const std::vector<std::string> line{"pack"};
    auto matches = command.try_parse(line, cli::Environment::of(c.variables));
    // Each case sets exactly one variable, so its name serves both as the failure label and as the
    // variable the error must name.
    ASSERT_FALSE(matches) << c.variables.front().first;
    EXPECT_EQ(matches.error().kind(), c.kind) << c.variables.front().first;
    EXPECT_EQ(matches.error().environment_variable(), c.variables.front().first);
    // The invalid UTF-8 case has no value to quote, so the message names only the variable and
    // adds the usage line.
    EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), command)), c.text);
  }
}

// A bare error's statement has no slot for the variable, so the text adds a tip naming it before
// the usage.
TEST(Environment, AnErrorWhoseStatementCannotNameTheVariableGetsATip) {
  auto error = cli::Error::bare(cli::ErrorKind::ValueValidation, "no such colour")
                   .with_environment_variable("PAINT");
  EXPECT_TRUE(cli::plain_text(cli::error_text(error, environment_command()))
                  .starts_with("error: no such colour\n\n  tip: the value came from the "
                               "environment variable 'PAINT'\n\nUsage: pack "));
}

// Help reads the environment it is given: an unset variable shows as [env: NAME], a set one as
// [env: NAME=value] before any default.
TEST(Environment, TheHelpNamesEachVariableWithItsValueWhenSet) {
  const auto command = environment_command();
  const auto help_with = [&](cli::Environment::Variables variables) {
    return cli::plain_text(
        cli::help_text(command, cli::HelpMode::Short, {}, cli::Environment::of(variables)));
  };
  const auto unset = help_with({});
  EXPECT_NE(
      unset.find("      --level <N>          How hard to squeeze [env: PACK_LEVEL] [default: 3]\n"),
      std::string::npos)
      << unset;
  EXPECT_NE(unset.find("      --color, --no-color  [env: PACK_COLOR]\n"), std::string::npos)
      << unset;
  // Outside text, escaped; an empty value shows only where it counts.
  const auto set = help_with(
      {{"PACK_LEVEL", "5"}, {"PACK_TAG", "\x1b[31mred"}, {"PACK_NAME", ""}, {"PACK_COLOR", ""}});
  for (const auto* row : {"How hard to squeeze [env: PACK_LEVEL=5] [default: 3]\n",
                          "      --tag <tag>          [env: PACK_TAG=\\u{1b}[31mred]\n",
                          "      --name <name>        [env: PACK_NAME=]\n",
                          "      --color, --no-color  [env: PACK_COLOR]\n"}) {
    EXPECT_NE(set.find(row), std::string::npos) << row << "\n" << set;
  }
  // The help a parse shows reads the parse's environment.
  const std::vector<std::string> line{"pack", "--help"};
  // --help makes try_parse return an error carrying the help, and rendering it must show the
  // parse's PACK_LEVEL=5, not the process environment.
  auto request = command.try_parse(line, cli::Environment::of({{"PACK_LEVEL", "5"}}));
  ASSERT_FALSE(request);
  EXPECT_NE(cli::plain_text(cli::error_text(request.error(), command)).find("[env: PACK_LEVEL=5]"),
            std::string::npos);
}

// The process environment is looked up when asked rather than copied, so get agrees with
// std::getenv.
TEST(Environment, TheProcessEnvironmentIsReadWhenLookedUp) {
  const auto& process = cli::Environment::process();
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(process.get("PATH"), std::optional<std::string_view>(path));
  // The view's length of 6 keeps the NUL, so the name is not cut to "PATH" and the lookup finds
  // nothing.
  EXPECT_EQ(process.get(std::string_view("PATH\0X", 6)), std::nullopt);
  EXPECT_EQ(cli::Environment::of({}).get("PATH"), std::nullopt);
}

// Each argument declares an environment variable that can never work: a single variable cannot
// give two values, a name with '=' cannot be set, and a help flag has no value to take; each must
// yield exactly one problem with this exact message.
TEST(Environment, VariablesThatCannotWorkAreDeclarationProblems) {
  const struct {
    cli::Arg arg;
    std::string message;
  } cases[] = {
      {cli::Arg("pair").long_name("pair").num_values(cli::exactly(2)).env("PAIR"),
       "argument 'pair' ('--pair <pair> <pair>') of command 'c': its environment variable 'PAIR' "
       "gives one value, and it takes at least 2"},
      {cli::Arg("odd").long_name("odd").env("A=B"),
       "argument 'odd' ('--odd <odd>') of command 'c': its environment variable 'A=B' cannot be "
       "set: a name has no '=' and no NUL"},
      {cli::Arg("help").long_name("help").action(cli::ArgAction::Help).env("HELP"),
       "argument 'help' ('--help') of command 'c': its environment variable 'HELP' has nothing to "
       "give: the flag shows a text"},
  };
  for (const auto& c : cases) {
    cli::Command command("c");
    command.arg(c.arg);
    const auto problems = command.problems();
    ASSERT_EQ(problems.size(), 1u) << c.arg.id();
    EXPECT_EQ(problems.front().message, c.message);
  }
}

}  // namespace
