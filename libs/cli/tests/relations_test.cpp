// Relations between arguments and groups of them, checked once the whole
// command line is read, between what the command line and the environment
// gave; defaults never take part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vennastrel/cli/arg_group.hpp"
#include "vennastrel/cli/cli.hpp"

namespace {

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
  command.freeze();
  return command;
}

const std::string kMore = "\n\nFor more information, try '--help'.\n";

TEST(Relations, WhatTheCommandLineAndTheEnvironmentGiveIsChecked) {
  const struct {
    std::vector<std::string> line;
    cli::Environment::Variables variables;
    std::string error;  // empty: the line parses
  } cases[] = {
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
  const auto command = relations_command();
  for (const auto& c : cases) {
    const auto shown = testing::PrintToString(c.line) + testing::PrintToString(c.variables);
    auto matches = command.try_parse(c.line, cli::Environment::of(c.variables));
    if (c.error.empty()) {
      EXPECT_TRUE(matches) << shown << ": " << diagnostic_form(matches.error());
      continue;
    }
    ASSERT_FALSE(matches) << shown;
    EXPECT_EQ(cli::plain_text(matches.error().render()), c.error) << shown;
  }
}

// A subcommand's relations and groups see the globals given above it, which
// stand before all of its own part of the line.
TEST(Relations, ASubcommandSeesTheGlobalsGivenAboveIt) {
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
  command.freeze();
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
  for (const auto& c : cases) {
    const auto shown = testing::PrintToString(c.line);
    auto matches = command.try_parse(c.line);
    if (c.error.empty()) {
      EXPECT_TRUE(matches) << shown << ": " << diagnostic_form(matches.error());
      continue;
    }
    ASSERT_FALSE(matches) << shown;
    EXPECT_EQ(cli::plain_text(matches.error().render()), c.error) << shown;
  }
}

TEST(Relations, EachRuleOfAGroup) {
  using Rule = cli::ArgGroup::Rule;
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
    cli::ArgGroup group("ab");
    group.members({"a", "b"});
    if (c.rule == Rule::ExactlyOne) group.exactly_one();
    if (c.rule == Rule::AtLeastOne) group.at_least_one();
    EXPECT_EQ(group.rule(), c.rule);
    cli::Command command("g");
    command.arg(cli::Arg("a").short_name(U'a').action(cli::ArgAction::SetTrue))
        .arg(cli::Arg("b").short_name(U'b').action(cli::ArgAction::SetTrue))
        .group(group)
        .freeze();
    auto matches = command.try_parse(c.line);
    const auto shown = std::to_string(static_cast<int>(c.rule)) + testing::PrintToString(c.line);
    EXPECT_EQ(matches ? std::nullopt : std::optional(matches.error().kind()), c.error) << shown;
  }
}

TEST(Relations, TheUsageShowsAGroupThatNeedsAMember) {
  const auto help = cli::plain_text(cli::help_text(relations_command(), cli::HelpMode::Short));
  EXPECT_NE(help.find("Usage: export [OPTIONS] <--json|--yaml>\n"), std::string::npos) << help;
}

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
  EXPECT_EQ(command.problems(), expected);
}

}  // namespace
