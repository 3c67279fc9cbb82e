// Relations between arguments and groups of them, checked once the whole
// command line is read, between what the command line and the environment
// gave; defaults never take part.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "vennastrel/cli/arg_group.hpp"
#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;

namespace {

// Declares the command shared by two tests. --key requires --cert, but not the other way round.
// --fast conflicts with --quality, whose default of 9 must not set the conflict off. The format
// group needs exactly one of --json and --yaml, and only --json can also come from the variable
// EXPORT_JSON.
cli::Command relations_command() {
  cli::Command command("export");
  command.arg(cli::Arg("json").long_name("json").action(cli::ArgAction::SetTrue).env("EXPORT_JSON"))
      .arg(cli::Arg("yaml").long_name("yaml").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("key").long_name("key").value_name("KEY").requires_("cert"))
      .arg(cli::Arg("cert").long_name("cert").value_name("CERT"))
      .arg(cli::Arg("quality").long_name("quality").value_name("Q").default_value("9"))
      .arg(cli::Arg("fast")
               .long_name("fast")
               .action(cli::ArgAction::SetTrue)
               .conflicts_with("quality"))
      .group(cli::ArgGroup("format").members({"json", "yaml"}).exactly_one());
  // Every command in these files is frozen before it is parsed or its help is rendered, and this
  // helper keeps to that before handing the command out.
  command.freeze();
  return command;
}

// The closing hint that every full error text in this file ends with, after the usage.
const std::string kMore = "\n\nFor more information, try '--help'.\n";

// One parse to check: the arguments, the variables the parse runs under, and the exact plain error
// text expected.
struct LineCase {
  std::vector<std::string> line;
  cli::Environment::Variables variables;
  std::string error;  // empty: the line parses
};

// Each line parses, or fails with exactly its error text.
void expect_lines(const cli::Command& command, std::span<const LineCase> cases) {
  // Each case is parsed on its own against the same frozen command, so no case depends on another.
  for (const auto& c : cases) {
    // Prints both the line and the variables, so a failure also shows which environment the case
    // ran under.
    const auto shown = testing::PrintToString(c.line) + testing::PrintToString(c.variables);
    // The case's variables are handed to the parse through Environment::of as its environment.
    auto matches = command.try_parse(c.line, cli::Environment::of(c.variables));
    if (c.error.empty()) {
      // gtest only builds the streamed message when the expectation fails, so error() is read only
      // from a failed parse.
      EXPECT_TRUE(matches) << shown << ": " << diagnostic_form(matches.error());
      continue;
    }
    // ASSERT ends the test when a line meant to fail parses, so error() below is never read from a
    // success.
    ASSERT_FALSE(matches) << shown;
    // Compares the whole rendered text, the statement, tip, usage and hint included, so a change
    // to any of them fails here.
    EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), command)), c.error) << shown;
  }
}

// EXPORT_JSON=1 fills the group on its own, and EXPORT_JSON=0 leaves it empty. Where both formats
// are on the line, the later one, --json, is named as the one that cannot be used. Where --json
// comes from the environment, the line's --yaml is named, and a tip names the variable. The usage
// in a conflict lists only what was given.
TEST(Relations, WhatTheCommandLineAndTheEnvironmentGiveIsChecked) {
  const LineCase cases[] = {
      {{"export", "--json"}, {}, ""},
      {{"export", "--yaml"}, {}, ""},
      {{"export"}, {{"EXPORT_JSON", "1"}}, ""},
      {{"export", "--json", "--fast"}, {}, ""},  // the default of --quality takes no part
      {{"export", "--json", "--key", "k", "--cert", "c"}, {}, ""},
      {{"export", "--json", "--cert", "c"}, {}, ""},
      {{"export"},
       {},
       "error: one of the following arguments is required, and none was provided:\n  --json\n  "
       "--yaml\n\nUsage: export [OPTIONS] <--json|--yaml>" +
           kMore},
      // A flag that is off is not given.
      {{"export"},
       {{"EXPORT_JSON", "0"}},
       "error: one of the following arguments is required, and none was provided:\n  --json\n  "
       "--yaml\n\nUsage: export [OPTIONS] <--json|--yaml>" +
           kMore},
      {{"export", "--yaml", "--json"},
       {},
       "error: the argument '--json' cannot be used with '--yaml'\n\nUsage: export --json --yaml" +
           kMore},
      {{"export", "--yaml"},
       {{"EXPORT_JSON", "yes"}},
       "error: the argument '--yaml' cannot be used with '--json'\n\n  tip: '--json' was given by "
       "the environment variable 'EXPORT_JSON'\n\nUsage: export --yaml" +
           kMore},
      {{"export", "--json", "--quality", "5", "--fast"},
       {},
       "error: the argument '--fast' cannot be used with '--quality <Q>'\n\nUsage: export --json "
       "--quality <Q> --fast" +
           kMore},
      {{"export", "--json", "--key", "k"},
       {},
       "error: the argument '--key <KEY>' requires '--cert <CERT>', which was not "
       "provided\n\nUsage: export --json --key <KEY> --cert <CERT>" +
           kMore},
  };
  // The command is built fresh and frozen by relations_command for this one test.
  expect_lines(relations_command(), cases);
}

// A subcommand's relations and groups see the globals given above it, which
// stand before all of its own part of the line.
TEST(Relations, ASubcommandSeesTheGlobalsGivenAboveIt) {
  // Two globals on the root, and a subcommand whose requirement, conflict and exactly-one group
  // all name those globals. The nested deep subcommand shows that globals given below sub still
  // count for it.
  cli::Command command("rel");
  command
      .arg(cli::Arg("verbose")
               .short_name(U'v')
               .long_name("verbose")
               .action(cli::ArgAction::SetTrue)
               .global())
      .arg(cli::Arg("quiet")
               .short_name(U'q')
               .long_name("quiet")
               .action(cli::ArgAction::Count)
               .global())
      .subcommand(cli::Command("sub")
                      .arg(cli::Arg("needs")
                               .long_name("needs")
                               .action(cli::ArgAction::SetTrue)
                               .requires_("verbose"))
                      .arg(cli::Arg("hates")
                               .long_name("hates")
                               .action(cli::ArgAction::SetTrue)
                               .conflicts_with("quiet"))
                      .group(cli::ArgGroup("talk").members({"verbose", "quiet"}).exactly_one())
                      .subcommand(cli::Command("deep")));
  // Frozen before parsing; these cases pass no environment, so only the line can give the globals.
  command.freeze();
  // A local case type like LineCase, but without variables, because this command reads none.
  const struct {
    std::vector<std::string> line;
    std::string error;  // empty: the line parses
  } cases[] = {
      {{"rel", "-v", "sub", "--needs"}, ""},
      {{"rel", "sub", "--needs", "-v"}, ""},
      {{"rel", "-q", "sub"}, ""},
      {{"rel", "sub", "deep", "-v"}, ""},
      {{"rel", "sub", "--needs", "-q"},
       "error: the argument '--needs' requires '--verbose', which was not provided\n\nUsage: rel "
       "sub --needs --verbose --quiet [COMMAND]" +
           kMore},
      {{"rel", "-q", "sub", "--hates"},
       "error: the argument '--hates' cannot be used with '--quiet'\n\nUsage: rel sub --hates "
       "--quiet [COMMAND]" +
           kMore},
      {{"rel", "sub", "--hates", "-q"},
       "error: the argument '--quiet' cannot be used with '--hates'\n\nUsage: rel sub --hates "
       "--quiet [COMMAND]" +
           kMore},
      {{"rel", "-v", "sub", "-q"},
       "error: the argument '--quiet' cannot be used with '--verbose'\n\nUsage: rel sub "
       "--verbose --quiet [COMMAND]" +
           kMore},
      {{"rel", "sub"},
       "error: one of the following arguments is required, and none was provided:\n  --verbose\n "
       " --quiet\n\nUsage: rel sub [OPTIONS] <--verbose|--quiet> [COMMAND]" +
           kMore},
  };
  // The same check as expect_lines, with no environment passed to try_parse. In "-q sub --hates"
  // the global stands earlier, so --hates is the one named. In "sub --hates -q" it is --quiet. "-v
  // sub -q" breaks the exactly-one group and names the later --quiet.
  for (const auto& c : cases) {
    const auto shown = testing::PrintToString(c.line);
    auto matches = command.try_parse(c.line);
    if (c.error.empty()) {
      EXPECT_TRUE(matches) << shown << ": " << diagnostic_form(matches.error());
      continue;
    }
    ASSERT_FALSE(matches) << shown;
    EXPECT_EQ(cli::plain_text(cli::error_text(matches.error(), command)), c.error) << shown;
  }
}

// A group whose rule is never set behaves as AtMostOne. "-ba" bundles both flags into one token
// and still counts as two members given.
TEST(Relations, EachRuleOfAGroup) {
  using Rule = cli::ArgGroup::Rule;
  // error holds no value when the line is expected to parse.
  const struct {
    Rule rule;
    std::vector<std::string> line;
    std::optional<cli::ErrorKind> error;
  } cases[] = {
      {Rule::AtMostOne, {"g"}, {}},
      {Rule::AtMostOne, {"g", "-a"}, {}},
      {Rule::AtMostOne, {"g", "-a", "-b"}, cli::ErrorKind::ArgumentConflict},
      {Rule::ExactlyOne, {"g"}, cli::ErrorKind::MissingGroupMember},
      {Rule::ExactlyOne, {"g", "-b"}, {}},
      {Rule::ExactlyOne, {"g", "-ba"}, cli::ErrorKind::ArgumentConflict},
      {Rule::AtLeastOne, {"g"}, cli::ErrorKind::MissingGroupMember},
      {Rule::AtLeastOne, {"g", "-a"}, {}},
      {Rule::AtLeastOne, {"g", "-a", "-b"}, {}},
  };
  for (const auto& c : cases) {
    // A fresh group and command for each case, so a rule set in one case cannot carry into the
    // next.
    cli::ArgGroup group("ab");
    group.members({"a", "b"});
    if (c.rule == Rule::ExactlyOne) group.exactly_one();
    if (c.rule == Rule::AtLeastOne) group.at_least_one();
    // Only exactly_one or at_least_one is called, so this also checks that the rule left untouched
    // is AtMostOne.
    EXPECT_EQ(group.rule(), c.rule);
    cli::Command command("g");
    command.arg(cli::Arg("a").short_name(U'a').action(cli::ArgAction::SetTrue))
        .arg(cli::Arg("b").short_name(U'b').action(cli::ArgAction::SetTrue))
        .group(group)
        .freeze();
    auto matches = command.try_parse(c.line);
    // The rule is printed as its enum's integer, with the line, to tell the cases apart on
    // failure.
    const auto shown = std::to_string(static_cast<int>(c.rule)) + testing::PrintToString(c.line);
    // Maps a success to nullopt, so one comparison covers both the passing and the failing cases.
    EXPECT_EQ(matches ? std::nullopt : std::optional(matches.error().kind()), c.error) << shown;
  }
}

// The group needs exactly one member, so the usage shows it as a required alternative in angle
// brackets rather than under [OPTIONS].
TEST(Relations, TheUsageShowsAGroupThatNeedsAMember) {
  const auto help = cli::plain_text(cli::help_text(relations_command(), cli::HelpMode::Short));
  EXPECT_NE(help.find("Usage: export [OPTIONS] <--json|--yaml>\n"), std::string::npos) << help;
}

// Names that resolve to nothing are collected as problems on the command, which is not frozen
// here. They come in declaration order: the argument's conflict, then its requirement, then each
// group. The second group called "pair" yields only the repeated-id problem, although its one
// member exists. The argument has no action, so it shows with a value placeholder taken from its
// id.
TEST(Relations, RelationsNamingNoArgumentAreDeclarationProblems) {
  cli::Command command("c");
  command.arg(cli::Arg("a").long_name("a").conflicts_with("nope").requires_("gone"))
      .group(cli::ArgGroup("pair").members({"a", "missing"}))
      .group(cli::ArgGroup("empty"))
      .group(cli::ArgGroup("pair").members({"a"}));
  const std::vector<cli::DeclarationProblem> expected{
      {"a",
       "argument 'a' ('--a <a>') of command 'c': it conflicts with 'nope', which names no "
       "argument"},
      {"a", "argument 'a' ('--a <a>') of command 'c': it requires 'gone', which names no argument"},
      {"pair", "group 'pair' of command 'c': its member 'missing' names no argument"},
      {"empty", "group 'empty' of command 'c': it has no members"},
      {"pair", "group 'pair' of command 'c': its id is also that of an earlier group"},
  };
  // DeclarationProblem is compared field by field: the id, then the full message.
  EXPECT_EQ(command.problems(), expected);
}

// `req`: a tool that needs a subcommand, a root and a format, and whose
// --manual, --completions and --explain are each enough on their own.
cli::Command req_command() {
  // install needs one or more packages, so a bare "install" fails on its own.
  cli::Command install("install");
  install.about("Install packages")
      .arg(cli::Arg("packages").value_name("PKG").num_values(cli::at_least(1)).required());
  // req needs a subcommand, --root (or REQ_ROOT) and one format. --manual, --completions and the
  // global --explain are each exclusive, and the global -v counts.
  cli::Command req("req");
  req.color(cli::ColorChoice::Never)
      .subcommand_required()
      .arg(cli::Arg("manual").long_name("manual").action(cli::ArgAction::SetTrue).exclusive())
      .arg(cli::Arg("completions").long_name("completions").value_name("SHELL").exclusive())
      .arg(cli::Arg("explain")
               .long_name("explain")
               .action(cli::ArgAction::SetTrue)
               .exclusive()
               .global())
      .arg(cli::Arg("verbose").short_name(U'v').action(cli::ArgAction::Count).global())
      .arg(cli::Arg("root").long_name("root").value_name("DIR").required().env("REQ_ROOT"))
      .arg(cli::Arg("json").long_name("json").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("yaml").long_name("yaml").action(cli::ArgAction::SetTrue))
      .group(cli::ArgGroup("format").members({"json", "yaml"}).exactly_one())
      .subcommand(std::move(install));
  // The colour choice Never is set on the command itself.
  req.freeze();
  return req;
}

// Given alone, such an argument needs nothing more: no subcommand, no
// required argument, no member of a group; beside anything else on the line
// it is a conflict, on its own level, above it or below it.
TEST(Relations, AnArgumentThatStandsAloneNeedsNothingElse) {
  // The main usage, then one line for each exclusive argument, in the order they were declared.
  const std::string usage =
      "Usage: req [OPTIONS] --root <DIR> <--json|--yaml> <COMMAND>\n       req --manual\n"
      "       req --completions <SHELL>\n       req --explain";
  // An exclusive argument given alone drops the subcommand, --root and the format group. REQ_ROOT
  // beside --manual still passes, because only the line can conflict. A subcommand counts as
  // something else on the line. So does a global flag given on the root while --explain stands
  // below install, and so does install's positional.
  const LineCase cases[] = {
      {{"req", "--manual"}, {}, ""},
      {{"req", "--completions", "zsh"}, {}, ""},
      {{"req", "--completions=bash"}, {}, ""},
      // Below the subcommand a global one leaves both levels nothing to need.
      {{"req", "install", "--explain"}, {}, ""},
      // What the environment gives is no argument on the line.
      {{"req", "--manual"}, {{"REQ_ROOT", "/"}}, ""},
      {{"req", "--root", "/", "--json", "install", "a"}, {}, ""},
      {{"req"},
       {},
       "error: 'req' requires a subcommand but one was not provided\n"
       "  [subcommands: install, help]\n\n" +
           usage + kMore},
      {{"req", "--root", "/", "install", "a"},
       {},
       "error: one of the following arguments is required, and none was provided:\n"
       "  --json\n  --yaml\n\nUsage: req --root <DIR> <--json|--yaml> <COMMAND>" +
           kMore},
      {{"req", "--manual", "--json"},
       {},
       "error: the argument '--json' cannot be used with '--manual'\n\n"
       "Usage: req --manual --root <DIR> --json <COMMAND>" +
           kMore},
      {{"req", "--yaml", "--completions", "fish"},
       {},
       "error: the argument '--completions <SHELL>' cannot be used with '--yaml'\n\n"
       "Usage: req --completions <SHELL> --root <DIR> --yaml <COMMAND>" +
           kMore},
      {{"req", "--manual", "--completions", "fish"},
       {},
       "error: the argument '--completions <SHELL>' cannot be used with '--manual'\n\n"
       "Usage: req --manual --completions <SHELL> --root <DIR> <--json|--yaml> <COMMAND>" +
           kMore},
      {{"req", "--manual", "install", "a"},
       {},
       "error: the argument '--manual' cannot be used with 'install'\n\n"
       "Usage: req --manual --root <DIR> <--json|--yaml> <COMMAND>" +
           kMore},
      {{"req", "-v", "install", "--explain"},
       {},
       "error: the argument '--explain' cannot be used with '-v'\n\n"
       "Usage: req install --explain <PKG>..." +
           kMore},
      {{"req", "install", "--explain", "a"},
       {},
       "error: the argument '<PKG>...' cannot be used with '--explain'\n\n"
       "Usage: req install --explain <PKG>..." +
           kMore},
  };
  // One frozen command serves both the table of cases and the value checks that follow.
  const auto command = req_command();
  expect_lines(command, cases);

  // The values are read as ever; the global one where it was declared.
  const std::vector<std::string> below{"req", "install", "--explain"};
  // --explain given under install still satisfies req's needs, so the parse succeeds.
  auto matches = command.try_parse(below);
  ASSERT_TRUE(matches);
  // The global's value is read from the root's matches, where it was declared, not from the
  // subcommand's.
  EXPECT_EQ(matches->get_one<bool>("explain"), true);
  EXPECT_EQ(matches->subcommand_name(), "install");
  const std::vector<std::string> shell{"req", "--completions", "zsh"};
  // The value of an exclusive option that takes one is read like any other.
  EXPECT_EQ(command.try_parse(shell)->get_one<std::string>("completions"), "zsh");
}

// The help names every way to call the command: the usage that needs its
// subcommand, and one line for each argument enough on its own.
TEST(Relations, TheUsageShowsEachArgumentThatStandsAlone) {
  // Short help shows the same usage lines that the error texts in the test above end with.
  const auto command = req_command();
  const auto help = cli::plain_text(cli::help_text(command, cli::HelpMode::Short));
  EXPECT_NE(help.find("Usage: req [OPTIONS] --root <DIR> <--json|--yaml> <COMMAND>\n       req "
                      "--manual\n       req --completions <SHELL>\n       req --explain\n\n"),
            std::string::npos)
      << help;
  // "-h" under install comes back as an error whose text is install's help. Its usage has an extra
  // line because the global --explain is exclusive at that level too.
  const std::vector<std::string> sub{"req", "install", "-h"};
  const auto install = cli::plain_text(cli::error_text(command.try_parse(sub).error(), command));
  EXPECT_NE(install.find("Usage: req install [OPTIONS] <PKG>...\n       req install --explain\n"),
            std::string::npos)
      << install;
  // Where the usage needs nothing, its [OPTIONS] says all.
  cli::Command plain("plain");
  plain.arg(cli::Arg("manual").long_name("manual").action(cli::ArgAction::SetTrue).exclusive())
      .arg(cli::Arg("name"))
      .freeze();
  EXPECT_EQ(cli::plain_text(cli::titled_usage_text(plain)), "Usage: plain [OPTIONS] [name]");
}

}  // namespace
