// Flags that count their occurrences and flags with a negation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;

namespace {

// Members initialise in declaration order, so command exists before each handle registers its
// argument, and the constructor body freezes it only after all three are added.
struct FlagsCommand {
  cli::Command command{"paint"};
  // A counting flag is read through a std::size_t handle; its absent value is 0.
  cli::ArgHandle<std::size_t> verbose =
      command.arg<std::size_t>(cli::Arg("verbose")
                                   .short_name(U'v')
                                   .long_name("verbose")
                                   .action(cli::ArgAction::Count)
                                   .help("Say more; again: more"));
  cli::ArgHandle<bool> color = command.arg<bool>(cli::Arg("color")
                                                     .long_name("color")
                                                     .negation("no-color")
                                                     .action(cli::ArgAction::SetTrue)
                                                     .help("Colour the output"));
  cli::ArgHandle<bool> quiet = command.arg<bool>(
      cli::Arg("quiet").short_name(U'q').action(cli::ArgAction::SetTrue).help("Say less"));

  FlagsCommand() { command.freeze(); }
};

// Counts add up across bundles, repeats and long forms: "-vqv", "-v", "--verbose" give 2+1+1 = 4;
// for the negatable flag the last word stands, and repeating it is allowed; colour's source stays
// Default until --color or --no-color appears.
TEST(Flags, CountsAddUpAndTheLastWordOfANegatableFlagStands) {
  const struct {
    std::vector<std::string> line;
    std::size_t verbose;
    bool color;
    cli::ValueSource color_source;
  } cases[] = {
      {{"paint"}, 0, false, cli::ValueSource::Default},
      {{"paint", "-v"}, 1, false, cli::ValueSource::Default},
      {{"paint", "-vv"}, 2, false, cli::ValueSource::Default},
      {{"paint", "--verbose", "--verbose"}, 2, false, cli::ValueSource::Default},
      {{"paint", "-vqv", "-v", "--verbose"}, 4, false, cli::ValueSource::Default},
      {{"paint", "--color"}, 0, true, cli::ValueSource::CommandLine},
      {{"paint", "--no-color"}, 0, false, cli::ValueSource::CommandLine},
      {{"paint", "--color", "--no-color"}, 0, false, cli::ValueSource::CommandLine},
      {{"paint", "--no-color", "-v", "--color"}, 1, true, cli::ValueSource::CommandLine},
      {{"paint", "--color", "--color"}, 0, true, cli::ValueSource::CommandLine},
      {{"paint", "--no-color", "--no-color"}, 0, false, cli::ValueSource::CommandLine},
  };
  const FlagsCommand flags;
  for (const auto& c : cases) {
    auto matches = flags.command.try_parse(c.line);
    // The first word after the program name labels the case, or "(none)" for the bare command.
    const auto shown = c.line.size() > 1 ? c.line[1] : "(none)";
    ASSERT_TRUE(matches) << shown << ": " << diagnostic_form(matches.error());
    EXPECT_EQ(*matches->get(flags.verbose), c.verbose) << shown;
    EXPECT_EQ(*matches->get(flags.color), c.color) << shown;
    EXPECT_EQ(matches->source("color"), c.color_source) << shown;
    // Even when the flag is given twice, only one value is kept for it.
    EXPECT_EQ(matches->get_many(flags.color)->size(), 1u) << shown;
  }
}

// Flags take no "=value", even a negation; the similar-name tip looks through negations too; a
// plain on/off flag such as -q may not be repeated.
TEST(Flags, WrongUsesOfCountsAndNegationsSayWhatIsWrong) {
  const std::string usage = "\n\nUsage: paint [OPTIONS]\n\nFor more information, try '--help'.\n";
  const struct {
    std::vector<std::string> line;
    cli::ErrorKind kind;
    std::string text;
  } cases[] = {
      {{"paint", "--no-color=yes"},
       cli::ErrorKind::TooManyValues,
       "error: unexpected value \"yes\" for '--no-color' found; no more were expected" + usage},
      {{"paint", "--verbose=2"},
       cli::ErrorKind::TooManyValues,
       "error: unexpected value \"2\" for '--verbose' found; no more were expected" + usage},
      // The negation is a name like any other for the similar-name tip.
      {{"paint", "--no-colour"},
       cli::ErrorKind::UnknownArgument,
       "error: unexpected argument \"--no-colour\" found\n\n  tip: a similar argument exists: "
       "'--no-color'\n\nUsage: paint --color\n\nFor more information, try '--help'.\n"},
      {{"paint", "--colour"},
       cli::ErrorKind::UnknownArgument,
       "error: unexpected argument \"--colour\" found\n\n  tip: a similar argument exists: "
       "'--color'\n\nUsage: paint --color\n\nFor more information, try '--help'.\n"},
      {{"paint", "-q", "-q"},
       cli::ErrorKind::ArgumentConflict,
       "error: the argument '-q' cannot be used multiple times" + usage},
  };
  const FlagsCommand flags;
  for (const auto& c : cases) {
    auto matches = flags.command.try_parse(c.line);
    ASSERT_FALSE(matches) << c.line[1];
    EXPECT_EQ(matches.error().kind(), c.kind) << c.line[1];
    EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), flags.command)), c.text)
        << c.line[1];
  }
}

// A required flag must be given, as any required argument: its own false or
// 0 when absent does not count, a negation or its variable does.
TEST(Flags, ARequiredFlagThatIsAbsentIsMissing) {
  // Three required flags, one of them fed by a variable, and one optional flag that must not
  // appear in the missing list; declaring them must raise no problems.
  cli::Command command("deploy");
  command.arg(cli::Arg("force").long_name("force").action(cli::ArgAction::SetTrue).required())
      .arg(cli::Arg("color")
               .long_name("color")
               .negation("no-color")
               .action(cli::ArgAction::SetTrue)
               .required())
      .arg(cli::Arg("verbose")
               .short_name(U'v')
               .action(cli::ArgAction::Count)
               .required()
               .env("DEPLOY_VERBOSE"))
      .arg(cli::Arg("dry_run").long_name("dry-run").action(cli::ArgAction::SetTrue));
  EXPECT_TRUE(command.problems().empty()) << testing::PrintToString(command.problems());
  command.freeze();
  const std::string more = "\n\nFor more information, try '--help'.\n";
  const struct {
    std::vector<std::string> line;
    cli::Environment::Variables variables;
    std::string error;  // empty: the line parses
  } cases[] = {
      {{"deploy"},
       {},
       "error: the following required arguments were not provided:\n  --force\n  --color\n  "
       "-v\n\nUsage: deploy --force --color -v" +
           more},
      {{"deploy", "--force", "--no-color"},
       {},
       "error: the following required argument was not provided: -v\n\nUsage: deploy --force "
       "--color -v" +
           more},
      {{"deploy", "--force", "--no-color", "-v"}, {}, ""},
      {{"deploy", "--color", "--force"}, {{"DEPLOY_VERBOSE", "0"}}, ""},
  };
  for (const auto& c : cases) {
    auto matches = command.try_parse(c.line, cli::Environment::of(c.variables));
    const auto shown = testing::PrintToString(c.line);
    if (c.error.empty()) {
      EXPECT_TRUE(matches) << shown << ": " << diagnostic_form(matches.error());
      continue;
    }
    ASSERT_FALSE(matches) << shown;
    EXPECT_EQ(matches.error().kind(), cli::ErrorKind::MissingRequiredArgument) << shown;
    EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), command)), c.error) << shown;
  }
}

// The negation shares the row of its flag after a comma, the widest row sets the description
// column, and -h, --help is added to the options.
TEST(Flags, TheHelpShowsBothFormsOfANegatableFlag) {
  const FlagsCommand flags;
  EXPECT_EQ(cli::plain_text(cli::help_text(flags.command, cli::HelpMode::Short)),
            "Usage: paint [OPTIONS]\n"
            "\n"
            "Options:\n"
            "  -v, --verbose            Say more; again: more\n"
            "      --color, --no-color  Colour the output\n"
            "  -q                       Say less\n"
            "  -h, --help               Print help\n");
}

// Negation checks: it needs an on/off flag with a long name, and must not clash with another
// argument's long name or negation, nor may a long name clash with an existing negation; the fixed
// arguments fancy and color give each case something to collide with.
TEST(Flags, NegationsThatCannotWorkAreDeclarationProblems) {
  const struct {
    cli::Arg arg;
    std::string message;
  } cases[] = {
      {cli::Arg("level").long_name("level").negation("no-level"),
       "argument 'level' ('--level <level>') of command 'c': its negation '--no-level' needs a "
       "flag that is on or off (ArgAction::SetTrue)"},
      {cli::Arg("tally").long_name("tally").negation("no-tally").action(cli::ArgAction::Count),
       "argument 'tally' ('--tally') of command 'c': its negation '--no-tally' needs a flag that "
       "is on or off (ArgAction::SetTrue)"},
      {cli::Arg("dim").short_name(U'd').negation("no-dim").action(cli::ArgAction::SetTrue),
       "argument 'dim' ('-d') of command 'c': its negation '--no-dim' needs a long name beside it"},
      {cli::Arg("plain").long_name("plain").negation("fancy").action(cli::ArgAction::SetTrue),
       "argument 'plain' ('--plain') of command 'c': its negation '--fancy' is also the long name "
       "of argument 'fancy' ('--fancy')"},
      {cli::Arg("mono").long_name("mono").negation("no-color").action(cli::ArgAction::SetTrue),
       "argument 'mono' ('--mono') of command 'c': its negation '--no-color' is also that of "
       "argument 'color' ('--color')"},
      {cli::Arg("no-color").long_name("no-color").action(cli::ArgAction::SetTrue),
       "argument 'no-color' ('--no-color') of command 'c': its long name '--no-color' is also the "
       "negation of argument 'color' ('--color')"},
  };
  for (const auto& c : cases) {
    cli::Command command("c");
    command.arg(cli::Arg("fancy").long_name("fancy").action(cli::ArgAction::SetTrue))
        .arg(cli::Arg("color")
                 .long_name("color")
                 .negation("no-color")
                 .action(cli::ArgAction::SetTrue))
        .arg(c.arg);
    const auto problems = command.problems();
    // Each bad declaration yields exactly one problem, and that problem names the added argument
    // rather than fancy or color.
    ASSERT_EQ(problems.size(), 1u) << c.arg.id();
    EXPECT_EQ(problems.front().message, c.message);
    EXPECT_EQ(problems.front().argument, c.arg.id());
  }
}

}  // namespace
