// Subcommands: a small version-control tool of two levels, read through
// tables of argument lists and what each gives: the chosen path and the
// values at each level, the exact error texts, and excerpts of the help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;

namespace {

using cli::Arg;
using cli::ArgAction;
using cli::Command;

// A two-level tree. "remote" must be given a subcommand, either "add" or "remove". The top
// declares four global options. "commit" has its own version. "status" has display_order(0), which
// puts it first in the help list although it is declared last.
Command vcs_command() {
  // Built apart and moved into the top command by the subcommand call below, so it is not used
  // after that.
  Command remote("remote");
  remote.about("Manage remotes")
      .subcommand_required()
      .subcommand(
          Command("add")
              .about("Add a remote")
              .arg(Arg("fetch")
                       .short_name(U'f')
                       .long_name("fetch")
                       .action(ArgAction::SetTrue)
                       .help("Fetch at once"))
              .arg(Arg("track").short_name(U't').long_name("track").value_name("BRANCH").action(
                  ArgAction::Append))
              .arg(Arg("name").value_name("NAME").required())
              .arg(Arg("url").value_name("URL").required()))
      .subcommand(Command("remove").about("Remove a remote").arg(Arg("name").required()));
  Command tool("tool");
  tool.version("2.0")
      .about("A small version control")
      .color(cli::ColorChoice::Never)
      .arg(Arg("verbose")
               .short_name(U'v')
               .long_name("verbose")
               .action(ArgAction::SetTrue)
               .global()
               .help("Say more"))
      .arg(Arg("config")
               .short_name(U'c')
               .long_name("config")
               .value_name("KEY=VALUE")
               .action(ArgAction::Append)
               .global())
      .arg(Arg("quiet").short_name(U'q').long_name("quiet").action(ArgAction::Count).global())
      .arg(Arg("color").long_name("color").negation("no-color").action(ArgAction::SetTrue).global())
      .subcommand(std::move(remote))
      .subcommand(Command("commit")
                      .about("Record changes")
                      .version("0.9")
                      .arg(Arg("all").short_name(U'a').long_name("all").action(ArgAction::SetTrue))
                      .arg(Arg("message")
                               .short_name(U'm')
                               .long_name("message")
                               .value_name("MSG")
                               .required()))
      .subcommand(Command("status").about("Show the working tree").display_order(0));
  // Frozen once here. Every test parses this one instance.
  tool.freeze();
  return tool;
}

// A function-local static, so the tree is built once and every test gets the same object.
// Comparisons of command addresses, such as the one in AnErrorNamesTheSubcommandItConcerns, depend
// on this.
const Command& vcs() {
  static const Command command = vcs_command();
  return command;
}

// Element 0 stands for the program path. The words passed in start at index 1, which is the index
// the InvalidUtf8 messages count from.
std::vector<std::string> line(std::initializer_list<const char*> words) {
  std::vector<std::string> out{"/usr/bin/tool"};
  out.insert(out.end(), words.begin(), words.end());
  return out;
}

// The values of `id` in the matches of the command at `depth` along the
// chosen path, joined by commas; "-" when the matches do not hold it.
std::string read(const cli::Matches& top, std::size_t depth, const std::string& id) {
  // Walks down the matches and the command tree together, one level per step, choosing each child
  // by the name the matches recorded. If the path is shorter than depth, it reports which level is
  // missing instead of failing.
  const Command* command = &vcs();
  const cli::Matches* matches = &top;
  for (std::size_t i = 0; i < depth; ++i) {
    command = command->find_subcommand(matches->subcommand_name());
    matches = matches->subcommand_matches();
    if (!command || !matches) return "no level " + std::to_string(i + 1);
  }
  // Global options are found on subcommands too: reading "verbose" at depth 2 gives "-", not
  // "undeclared".
  const Arg* arg = command->find(id);
  if (!arg) return "undeclared";
  if (!matches->contains(id)) return "-";
  // The stored type picks the reading. SetTrue flags hold bool and Count holds size_t; the quiet
  // case reads "4". Anything else is read as a list of strings.
  if (cli::stored_value_type(*arg) == typeid(bool)) {
    return *matches->get_one<bool>(id) ? "true" : "false";
  }
  if (cli::stored_value_type(*arg) == typeid(std::size_t)) {
    return std::to_string(*matches->get_one<std::size_t>(id));
  }
  // Values joined in stored order, for example "-t main -t dev" gives "main,dev".
  std::string joined;
  for (const auto& value : *matches->get_many<std::string>(id)) {
    joined += (joined.empty() ? "" : ",") + value;
  }
  return joined;
}

// Follows subcommand_matches while a level names a chosen subcommand, so a line with no subcommand
// gives "".
std::string chosen_path(const cli::Matches& top) {
  std::string path;
  for (const cli::Matches* m = &top; m && !m->subcommand_name().empty();
       m = m->subcommand_matches()) {
    path += (path.empty() ? "" : " ") + m->subcommand_name();
  }
  return path;
}

// One expected reading. depth 0 is the top command, 1 its chosen subcommand, and so on.
struct Value {
  std::size_t depth;
  std::string id;
  std::string expected;
};

TEST(Subcommands, ChooseAPathAndReadValuesAtEachLevel) {
  struct Case {
    std::vector<std::string> arguments;
    std::string path;
    std::vector<Value> values;
  };
  // The worked totals: quiet counts 1 + 2 + 1 = 4 over three levels, and each is stored only at
  // the top. For the negatable colour flag, the last of "--no-color" and "--color" on the line
  // decides its value.
  const Case cases[] = {
      {line({"remote", "add", "origin", "https://h/r"}),
       "remote add",
       {{2, "name", "origin"},
        {2, "url", "https://h/r"},
        {2, "fetch", "false"},
        {0, "verbose", "false"}}},
      // A global before the subcommand, after it, and in the middle level,
      // read where it was declared; none left in the matches below.
      {line({"-v", "remote", "add", "-f", "o", "u"}),
       "remote add",
       {{0, "verbose", "true"}, {2, "fetch", "true"}, {2, "verbose", "-"}}},
      {line({"remote", "add", "o", "u", "--verbose"}),
       "remote add",
       {{0, "verbose", "true"}, {1, "verbose", "-"}, {2, "verbose", "-"}}},
      {line({"remote", "-v", "add", "o", "u"}), "remote add", {{0, "verbose", "true"}}},
      // A count adds up over the levels, and a negatable flag is as the last word left it.
      {line({"-q", "remote", "-qq", "add", "--quiet", "o", "u"}),
       "remote add",
       {{0, "quiet", "4"}, {1, "quiet", "-"}, {2, "quiet", "-"}}},
      {line({"--no-color", "remote", "add", "o", "u", "--color"}),
       "remote add",
       {{0, "color", "true"}, {2, "color", "-"}}},
      {line({"--color", "commit", "-m", "x", "--no-color"}), "commit", {{0, "color", "false"}}},
      {line({"status"}), "status", {{0, "quiet", "0"}, {0, "color", "false"}}},
      // One that accumulates gathers its values from every level in line order.
      {line({"-c", "a=1", "remote", "-c", "b=2", "add", "--config=c=3", "o", "u"}),
       "remote add",
       {{0, "config", "a=1,b=2,c=3"}}},
      {line({"remote", "add", "-t", "main", "-t", "dev", "o", "u"}),
       "remote add",
       {{2, "track", "main,dev"}}},
      // Short letters cluster within a subcommand as on the top.
      {line({"commit", "-am", "fix"}), "commit", {{1, "all", "true"}, {1, "message", "fix"}}},
      {line({"commit", "-vam=fix"}), "commit", {{0, "verbose", "true"}, {1, "message", "fix"}}},
      // A subcommand's name as an option's value is the value.
      {line({"commit", "-m", "status"}), "commit", {{1, "message", "status"}}},
      {line({"-c", "remote", "status"}), "status", {{0, "config", "remote"}}},
      {line({"status"}), "status", {{0, "verbose", "false"}, {0, "config", "-"}}},
      {line({}), "", {{0, "verbose", "false"}}},
  };
  for (const auto& c : cases) {
    auto matches = vcs().try_parse(c.arguments);
    // On an unexpected failure, prints the rendered error text.
    ASSERT_TRUE(matches.has_value())
        << c.arguments[1] << ": " << plain_text(cli::error_text(matches.error(), vcs()));
    EXPECT_EQ(chosen_path(*matches), c.path);
    for (const auto& value : c.values) {
      EXPECT_EQ(read(*matches, value.depth, value.id), value.expected)
          << "level " << value.depth << " " << value.id << " in "
          << ::testing::PrintToString(c.arguments);
    }
  }
}

// The trailer every non-display error text ends with.
const std::string kMore = "\n\nFor more information, try '--help'.\n";

TEST(Subcommands, ErrorsStateTheirFactsWithTheSubcommandsUsage) {
  struct Case {
    std::vector<std::string> arguments;
    cli::ErrorKind kind;
    std::string text;
  };
  using cli::ErrorKind;
  // Notes on the cases. In "tool remote add --fecth", the usage lists "--fetch" where other errors
  // show "[OPTIONS]". The InvalidUtf8 index counts the program path as 0: in ["/usr/bin/tool",
  // "-v", "help", "re\xFF"] the bad word is argument 3. A version request is also an error kind:
  // "add" shows the top's 2.0, "commit" its own 0.9, and "-V" before "commit" gives the top's
  // version.
  const Case cases[] = {
      {line({"comit", "-m", "x"}), ErrorKind::InvalidSubcommand,
       "error: unrecognized subcommand \"comit\"\n\n  tip: a similar subcommand exists: "
       "'commit'\n\nUsage: tool [OPTIONS] [COMMAND]" +
           kMore},
      {line({"COMMIT", "-m", "x"}), ErrorKind::InvalidSubcommand,
       "error: unrecognized subcommand \"COMMIT\"\n\n  tip: a similar subcommand exists: "
       "'commit'\n\nUsage: tool [OPTIONS] [COMMAND]" +
           kMore},
      {line({"remote", "ad", "o", "u"}), ErrorKind::InvalidSubcommand,
       "error: unrecognized subcommand \"ad\"\n\n  tip: a similar subcommand exists: "
       "'add'\n\nUsage: tool remote [OPTIONS] <COMMAND>" +
           kMore},
      {line({"remote"}), ErrorKind::MissingSubcommand,
       "error: 'tool remote' requires a subcommand but one was not provided\n  [subcommands: add, "
       "remove, help]\n\nUsage: tool remote [OPTIONS] <COMMAND>" +
           kMore},
      {line({"-v", "remote", "-c", "x"}), ErrorKind::MissingSubcommand,
       "error: 'tool remote' requires a subcommand but one was not provided\n  [subcommands: add, "
       "remove, help]\n\nUsage: tool remote [OPTIONS] <COMMAND>" +
           kMore},
      {line({"remote", "add", "origin"}), ErrorKind::MissingRequiredArgument,
       "error: the following required argument was not provided: <URL>\n\nUsage: tool remote add "
       "<NAME> <URL>" +
           kMore},
      {line({"remote", "add", "--fecth", "o", "u"}), ErrorKind::UnknownArgument,
       "error: unexpected argument \"--fecth\" found\n\n  tip: a similar argument exists: "
       "'--fetch'\n\nUsage: tool remote add --fetch <NAME> <URL>" +
           kMore},
      {line({"-v", "remote", "add", "-v", "o", "u"}), ErrorKind::ArgumentConflict,
       "error: the argument '--verbose' cannot be used multiple times\n\nUsage: tool remote add "
       "[OPTIONS] <NAME> <URL>" +
           kMore},
      {line({"commit"}), ErrorKind::MissingRequiredArgument,
       "error: the following required argument was not provided: --message <MSG>\n\nUsage: tool "
       "commit --message <MSG>" +
           kMore},
      // After a lone "--" a value names no subcommand; the top takes no values.
      {line({"--", "status"}), ErrorKind::UnknownArgument,
       "error: unexpected argument \"status\" found\n\nUsage: tool [OPTIONS] [COMMAND]" + kMore},
      {line({"help", "remote", "ad"}), ErrorKind::InvalidSubcommand,
       "error: unrecognized subcommand \"ad\"\n\n  tip: a similar subcommand exists: "
       "'add'\n\nUsage: tool remote [OPTIONS] <COMMAND>" +
           kMore},
      // The help subcommand reads its own line as any command does.
      {line({"help", "--help=x"}), ErrorKind::TooManyValues,
       "error: unexpected value \"x\" for '--help' found; no more were expected\n\nUsage: tool "
       "help [COMMAND]..." +
           kMore},
      {line({"help", "--remote"}), ErrorKind::UnknownArgument,
       "error: unexpected argument \"--remote\" found\n\n  tip: to pass '--remote' as a value, "
       "use '-- --remote'\n\nUsage: tool help [COMMAND]..." +
           kMore},
      {line({"help", "--", "--remote"}), ErrorKind::InvalidSubcommand,
       "error: unrecognized subcommand \"--remote\"\n\n  tip: a similar subcommand exists: "
       "'remote'\n\nUsage: tool [OPTIONS] [COMMAND]" +
           kMore},
      {line({"-v", "help", "re\xFF"}), ErrorKind::InvalidUtf8,
       "error: invalid UTF-8 was detected in argument 3: \"re\\xFF\"\n\nUsage: tool help "
       "[COMMAND]..." +
           kMore},
      // Invalid UTF-8 is placed in the whole line.
      {line({"-v", "remote", "add", "o", "u\xFF"}), ErrorKind::InvalidUtf8,
       "error: invalid UTF-8 was detected in argument 5: \"u\\xFF\"\n\nUsage: tool remote add "
       "[OPTIONS] <NAME> <URL>" +
           kMore},
      {line({"remote", "add", "o", "u", "-V"}), ErrorKind::DisplayVersion, "tool remote add 2.0\n"},
      {line({"commit", "--version"}), ErrorKind::DisplayVersion, "tool commit 0.9\n"},
      {line({"-V", "commit"}), ErrorKind::DisplayVersion, "tool 2.0\n"},
  };
  // The kind and the full plain text are checked separately, so a wrong kind with right text still
  // fails.
  for (const auto& c : cases) {
    auto matches = vcs().try_parse(c.arguments);
    ASSERT_FALSE(matches.has_value()) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(matches.error().kind(), c.kind) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(plain_text(cli::error_text(matches.error(), vcs())), c.text)
        << ::testing::PrintToString(c.arguments);
  }
}

// An error holds where the parse found it, not the command: rendered for the
// command parsed, it takes the usage and styles of the subcommand it
// concerns, and a copy renders the same.
TEST(Subcommands, AnErrorNamesTheSubcommandItConcerns) {
  // "--fech" is one letter off from "--fetch", so the error should carry that suggestion.
  auto matches = vcs().try_parse(line({"remote", "add", "--fech", "o", "u"}));
  ASSERT_FALSE(matches.has_value());
  const auto& error = matches.error();
  EXPECT_EQ(error.program(), "tool remote add");
  EXPECT_EQ(error.subcommand_path(), (std::vector<std::string>{"remote", "add"}));
  const Command* add = vcs().find_subcommand("remote")->find_subcommand("add");
  // command_of resolves the error's stored path against the root passed in. The address matches
  // only because both sides come from the same static tree.
  EXPECT_EQ(&cli::command_of(error, vcs()), add);
  const auto* unknown = error.facts<cli::UnknownArgument>();
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->argument, "--fech");
  EXPECT_EQ(unknown->suggestion, std::optional<std::string>("--fetch"));
  // With "fetch" in used, the rendered usage line names "--fetch" where the plain usage of "add"
  // has "[OPTIONS]".
  EXPECT_EQ(unknown->used, (std::vector<std::string>{"fetch"}));
  EXPECT_EQ(error.facts<cli::InvalidValue>(), nullptr);
  // A copy compares equal and renders the same text, so the error holds no reference into one
  // parse's state.
  const cli::Error copy = error;
  EXPECT_EQ(copy, error);
  EXPECT_EQ(cli::error_text(copy, vcs()), cli::error_text(error, vcs()));
  EXPECT_EQ(plain_text(cli::error_text(error, vcs())),
            "error: unexpected argument \"--fech\" found\n\n  tip: a similar argument exists: "
            "'--fetch'\n\nUsage: tool remote add --fetch <NAME> <URL>" +
                kMore);
}

// Help comes back as an error of kind DisplayHelp. Any other outcome records a failure and returns
// "", so the comparisons after it fail without reading a missing error.
std::string help_for(std::initializer_list<const char*> words) {
  auto matches = vcs().try_parse(line(words));
  if (matches || matches.error().kind() != cli::ErrorKind::DisplayHelp) {
    ADD_FAILURE() << "no help for " << ::testing::PrintToString(line(words));
    return {};
  }
  return plain_text(cli::error_text(matches.error(), vcs()));
}

TEST(Subcommands, HelpListsTheSubcommandsAndEachHasItsOwn) {
  const std::string top = help_for({"--help"});
  // "--help" and the "help" subcommand give the same text. The list shows "status" first, by its
  // display order, and the added "help" last.
  EXPECT_EQ(top, help_for({"help"}));
  EXPECT_NE(top.find("A small version control\n\nUsage: tool [OPTIONS] [COMMAND]\n\n"
                     "Commands:\n"
                     "  status  Show the working tree\n"
                     "  remote  Manage remotes\n"
                     "  commit  Record changes\n"
                     "  help    Print this message or the help of the given subcommand(s)\n\n"
                     "Options:\n"),
            std::string::npos)
      << top;

  const std::string add = help_for({"remote", "add", "--help"});
  EXPECT_EQ(add, help_for({"help", "remote", "add"}));
  // A global flag before the path does not change which help is shown.
  EXPECT_EQ(add, help_for({"-v", "remote", "add", "-h"}));
  EXPECT_TRUE(
      add.starts_with("Add a remote\n\nUsage: tool remote add [OPTIONS] <NAME> <URL>\n\n"
                      "Arguments:\n  <NAME>\n  <URL>\n\nOptions:\n"))
      << add;
  // Its own options, then the globals from above, then its help and version flags.
  for (const char* row :
       {"  -f, --fetch               Fetch at once\n", "  -v, --verbose             Say more\n",
        "  -c, --config <KEY=VALUE>\n", "  -V, --version             Print version\n"}) {
    EXPECT_NE(add.find(row), std::string::npos) << row << "in\n" << add;
  }
  // The subcommand's own "--track" comes before the inherited global "--verbose".
  EXPECT_LT(add.find("--track"), add.find("--verbose"));

  const std::string remote = help_for({"remote", "-h"});
  EXPECT_EQ(remote, help_for({"help", "remote"}));
  EXPECT_NE(remote.find("Usage: tool remote [OPTIONS] <COMMAND>\n\nCommands:\n  add     Add a "
                        "remote\n  remove  Remove a remote\n  help    Print"),
            std::string::npos)
      << remote;
  // The help flag comes first: what follows it is not read.
  EXPECT_EQ(help_for({"remote", "-h", "nonsense"}), remote);
  // After a lone "--" the help subcommand reads names only.
  EXPECT_EQ(help_for({"help", "--", "remote"}), remote);

  // The help subcommand's own help, wherever its flag stands among the names.
  const std::string help = help_for({"help", "-h"});
  EXPECT_EQ(help,
            "Print this message or the help of the given subcommand(s)\n\n"
            "Usage: tool help [COMMAND]...\n\n"
            "Arguments:\n  [COMMAND]...  The subcommand whose help to print\n\n"
            "Options:\n  -h, --help  Print help\n");
  // A help flag after the names shows the help subcommand's own help, not the help of "remote".
  EXPECT_EQ(help_for({"help", "remote", "--help"}), help);
}

TEST(Subcommands, OutsideAParseTheUsageLinesShowThePath) {
  const Command* add = vcs().find_subcommand("remote")->find_subcommand("add");
  ASSERT_NE(add, nullptr);
  // Outside a parse, the usage and version still show the full path from the root. "add" takes its
  // version 2.0 from the top.
  EXPECT_EQ(plain_text(cli::usage_text(*add)), "tool remote add [OPTIONS] <NAME> <URL>");
  EXPECT_EQ(add->command_path(), "tool remote add");
  EXPECT_EQ(plain_text(cli::version_text(*add)), "tool remote add 2.0\n");
  EXPECT_EQ(vcs().find_subcommand("nothing"), nullptr);
  // Declaration order; the added help is listed last.
  std::vector<std::string> names;
  // subcommands() holds only the declared ones, in declaration order. The added help is reached
  // through added_help_subcommand and is last in displayed_subcommands.
  for (const auto& sub : vcs().subcommands()) names.push_back(sub.name());
  EXPECT_EQ(names, (std::vector<std::string>{"remote", "commit", "status"}));
  ASSERT_NE(vcs().added_help_subcommand(), nullptr);
  EXPECT_TRUE(vcs().added_help_subcommand()->is_help_subcommand());
  EXPECT_EQ(cli::displayed_subcommands(vcs()).back(), vcs().added_help_subcommand());
  // "add", which has no subcommands, gets no added help.
  EXPECT_EQ(add->added_help_subcommand(), nullptr);
}

TEST(Subcommands, MatchesKeepTheSubcommandsMatchesWhenCopiedOrMoved) {
  auto parsed = vcs().try_parse(line({"-v", "remote", "add", "o", "u"}));
  ASSERT_TRUE(parsed.has_value());
  // The copy is taken before the move, so both start from the same parse.
  cli::Matches copy = *parsed;
  cli::Matches moved = std::move(*parsed);
  for (cli::Matches* matches : {&copy, &moved}) {
    EXPECT_EQ(chosen_path(*matches), "remote add");
    EXPECT_EQ(read(*matches, 2, "url"), "u");
    auto* remote = matches->subcommand_matches();
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->program_name(), "tool remote");
    // take_many removes the value, so contains is false afterwards. The moved matches, checked
    // second, still hold "o", so taking from the copy did not touch it.
    EXPECT_EQ(remote->subcommand_matches()->take_many(cli::ArgHandle<std::string>("name")),
              std::vector<std::string>{"o"});
    EXPECT_FALSE(remote->subcommand_matches()->contains("name"));
  }
}

// What a subcommand does not set comes from its parent; what it sets stays,
// even where it sets the very value a command has when it sets nothing.
TEST(Subcommands, SettingsComeFromTheParentUnlessTheSubcommandSetsItsOwn) {
  // Styles with heading and error cleared, so they differ from the default Styles.
  cli::Styles plain;
  plain.heading = {};
  plain.error = {};
  // "defaults" sets every setting explicitly; "below" sets none and so inherits from "defaults",
  // not from the top.
  Command defaults("defaults");
  defaults.version("1.0")
      .color(cli::ColorChoice::Auto)
      .styles(cli::Styles())
      .term_width(100)
      .suggest_case_variants(true)
      .subcommand(Command("below"));
  Command tool("tool");
  tool.version("2.0")
      .color(cli::ColorChoice::Never)
      .styles(plain)
      .term_width(60)
      .suggest_case_variants(false)
      .subcommand(Command("unset"))
      .subcommand(std::move(defaults));
  // Frozen before the settings are read below.
  tool.freeze();
  struct Case {
    std::vector<std::string> path;
    std::string version;
    cli::ColorChoice color;
    cli::Styles styles;
    std::size_t width;
    bool case_variants;
  };
  // "unset" takes every value from "tool". Both "defaults" rows show the values "defaults" set,
  // even though those equal what a command that sets nothing would have.
  const Case cases[] = {
      {{"unset"}, "2.0", cli::ColorChoice::Never, plain, 60, false},
      {{"defaults"}, "1.0", cli::ColorChoice::Auto, cli::Styles(), 100, true},
      {{"defaults", "below"}, "1.0", cli::ColorChoice::Auto, cli::Styles(), 100, true},
  };
  for (const auto& c : cases) {
    const Command* sub = &tool;
    for (const auto& name : c.path) sub = sub->find_subcommand(name);
    ASSERT_NE(sub, nullptr) << c.path.back();
    SCOPED_TRACE(sub->command_path());
    EXPECT_EQ(sub->version(), c.version);
    EXPECT_EQ(sub->color(), c.color);
    EXPECT_TRUE(sub->styles() == c.styles);
    EXPECT_EQ(sub->term_width(), c.width);
    EXPECT_EQ(sub->suggests_case_variants(), c.case_variants);
  }
}

// Declaration problems are read with problems() on commands that are never frozen. Each message
// names the argument or subcommand and the full path of the command that holds it.
TEST(Subcommands, DeclarationProblemsNameTheSubcommand) {
  struct Case {
    Command command;
    std::string message;
  };
  // Wraps one subcommand in a parent named "tool", so messages name it as "tool sub".
  const auto with = [](Command sub) {
    Command parent("tool");
    parent.subcommand(std::move(sub));
    return parent;
  };
  // The global "--verbose" declared on the parent clashes with the long name of the subcommand's
  // "mine", so global names are checked inside subcommands. A positional marked global is refused.
  Case cases[] = {
      {with(Command("")),
       "subcommand '' of command 'tool': its name must be one word of valid "
       "UTF-8 without blanks"},
      {with(Command("two words")),
       "subcommand 'two words' of command 'tool': its name must be one "
       "word of valid UTF-8 without blanks"},
      {with(Command("-x")),
       "subcommand '-x' of command 'tool': its name starts with '-' and "
       "would read as an option"},
      {Command("tool").subcommand(Command("a")).subcommand(Command("a")),
       "subcommand 'a' of command 'tool': its name is also that of an earlier one"},
      {with(Command("sub").arg(Arg("x").long_name("x")).arg(Arg("x").long_name("y"))),
       "argument 'x' ('--y <x>') of command 'tool sub': its id is also that of argument 'x' "
       "('--x <x>')"},
      {with(Command("sub").arg(Arg("mine").long_name("verbose").action(ArgAction::SetTrue)))
           .arg(Arg("verbose").long_name("verbose").action(ArgAction::SetTrue).global()),
       "argument 'verbose' ('--verbose') of command 'tool sub': its long name '--verbose' is also "
       "that of argument 'mine' ('--verbose')"},
      {with(Command("sub")).arg(Arg("input").global()),
       "argument 'input' ('[input]') of command 'tool': a global argument must be an option: a "
       "positional's values are the command's"},
  };
  for (auto& c : cases) {
    const auto problems = c.command.problems();
    // Exactly one problem per case, so one declaration fault does not also set off another rule.
    ASSERT_EQ(problems.size(), 1u) << c.message << "\n" << ::testing::PrintToString(problems);
    EXPECT_EQ(problems.front().message, c.message);
  }
}

}  // namespace
