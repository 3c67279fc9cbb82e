// A declaration is checked and frozen once; parsing and rendering read it and never change it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sample_command.hpp"
#include "scratch.hpp"
#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/generate.hpp"
#include "vennastrel/cli/value_parsers.hpp"
#include "vennastrel/diagnostic/quote.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;
namespace fallible = vennastrel::fallible;

namespace {

using cli::Arg;
using cli::ArgAction;
using cli::Command;

// One row of the table of faulty declarations, each expected to yield exactly one problem.
struct ProblemCase {
  const char* what;
  std::function<void(Command&)> declare;
  const char* argument;  // the id the one problem names
  const char* message;   // the whole message
};

// Lets GoogleTest name a failing row by its description instead of printing its bytes.
void PrintTo(const ProblemCase& c, std::ostream* os) {
  *os << c.what;
}

const cli::ValueParser& level_parser() {
  // Built once on first use, then shared by every row and test that refers to it.
  static const auto parser = cli::value_parser_from<int>(cli_test::parse_level).pure();
  return parser;
}

// Each row declares one mistake on a command named 'tool'. The test then requires exactly one
// problem, with this argument id and this whole message.
const ProblemCase kProblems[] = {
    {"duplicate id",
     [](Command& c) { c.arg(Arg("x").long_name("a")).arg(Arg("x").long_name("b")); }, "x",
     "argument 'x' ('--b <x>') of command 'tool': its id is also that of "
     "argument 'x' ('--a <x>')"},
    {"duplicate long name",
     [](Command& c) { c.arg(Arg("a").long_name("same")).arg(Arg("b").long_name("same")); }, "b",
     "argument 'b' ('--same <b>') of command 'tool': its long name '--same' is also that of "
     "argument 'a' ('--same <a>')"},
    {"duplicate short letter",
     [](Command& c) {
       // The later of the two arguments is the one reported, with the earlier one named as the
       // holder of the letter.
       c.arg(Arg("a").short_name(U's').action(ArgAction::SetTrue))
           .arg(Arg("b").short_name(U's').value_name("B"));
     },
     "b",
     "argument 'b' ('-s <B>') of command 'tool': its short name '-s' is also that of "
     "argument 'a' ('-s')"},
    {"default the value parser rejects",
     [](Command& c) {
       c.arg(Arg("level")
                 .long_name("level")
                 .value_name("N")
                 .value_parser(level_parser())
                 .default_value("high"));
     },
     "level",
     "argument 'level' ('--level <N>') of command 'tool': its default value 'high' is rejected "
     "by its value parser: not a number"},
    {"default outside the possible values",
     [](Command& c) {
       c.arg(Arg("mode")
                 .long_name("mode")
                 .possible_values({{"fast", "", false}, {"slow", "", false}})
                 .default_value("quick"));
     },
     "mode",
     "argument 'mode' ('--mode <mode>') of command 'tool': its default value 'quick' is not "
     "among its possible values"},
    {"optional positional after one that accumulates",
     [](Command& c) {
       // The appending, unbounded 'src' swallows every positional value, so the optional 'extra'
       // can never get one.
       c.arg(Arg("verbose").short_name(U'v').action(ArgAction::SetTrue))
           .arg(Arg("src").value_name("SRC").num_values(cli::at_least(1)).action(ArgAction::Append))
           .arg(Arg("extra").value_name("EXTRA"));
     },
     "extra",
     "argument 'extra' ('[EXTRA]') of command 'tool': no value can reach it: argument "
     "'src' ('[SRC]...') before it takes them all"},
    {"optional positional after an unbounded one, and no option to end its run",
     [](Command& c) {
       // Unlike the accepted layout that declares '-v', nothing here ends the unbounded run of
       // 'src'.
       c.arg(Arg("src").value_name("SRC").num_values(cli::at_least(1)).required())
           .arg(Arg("dest").value_name("DEST").required())
           .arg(Arg("extra").value_name("EXTRA"));
     },
     "extra",
     "argument 'extra' ('[EXTRA]') of command 'tool': no value can reach it: argument "
     "'src' ('<SRC>...') before it takes them all"},
    {"help flag without a name left",
     [](Command& c) {
       // The reported id is 'help', which the row never declares, so the problem belongs to the
       // command's own help flag, both of whose names are taken.
       c.arg(Arg("assist").long_name("help").action(ArgAction::SetTrue))
           .arg(Arg("host").short_name(U'h').value_name("HOST"));
     },
     "help",
     "argument 'help' of command 'tool': the help flag has no name left: '--help' is taken by "
     "argument 'assist' ('--help') and '-h' by argument 'host' ('-h <HOST>')"},
    {"version flag without a name left",
     [](Command& c) {
       // The version flag exists because a version is set, and its two names are both taken by
       // other arguments.
       c.version("1")
           .arg(Arg("v").long_name("version").action(ArgAction::SetTrue))
           .arg(Arg("verbose").short_name(U'V').action(ArgAction::SetTrue));
     },
     "version",
     "argument 'version' of command 'tool': the version flag has no name left: '--version' is "
     "taken by argument 'v' ('--version') and '-V' by argument 'verbose' ('-V')"},
    {"help flag declared without a name",
     [](Command& c) { c.arg(Arg("assist").action(ArgAction::Help)); }, "assist",
     "argument 'assist' of command 'tool': a flag that shows the help needs a long or a short "
     "name"},
    // Relations that no command line can meet.
    {"argument that conflicts with itself",
     [](Command& c) { c.arg(Arg("a").long_name("a").conflicts_with("a")); }, "a",
     "argument 'a' ('--a <a>') of command 'tool': it conflicts with itself: no command line can "
     "give it"},
    {"argument that requires one it conflicts with",
     [](Command& c) {
       // The conflict is found whether it is declared on the requiring argument, as here, or on
       // the required one, as in the next row.
       c.arg(Arg("a").long_name("a").requires_("b").conflicts_with("b"))
           .arg(Arg("b").long_name("b"));
     },
     "a",
     "argument 'a' ('--a <a>') of command 'tool': it requires 'b' and the two conflict: no "
     "command line can give it"},
    {"argument that requires one that conflicts with it",
     [](Command& c) {
       c.arg(Arg("a").long_name("a").requires_("b"))
           .arg(Arg("b").long_name("b").conflicts_with("a"));
     },
     "a",
     "argument 'a' ('--a <a>') of command 'tool': it requires 'b' and the two conflict: no "
     "command line can give it"},
    {"two required arguments that conflict, named from both sides",
     [](Command& c) {
       // The conflict is declared from both sides, yet only one problem is reported, under 'a'.
       c.arg(Arg("a").long_name("a").required().conflicts_with("b"))
           .arg(Arg("b").long_name("b").required().conflicts_with("a"));
     },
     "a",
     "argument 'a' ('--a <a>') of command 'tool': it conflicts with 'b', and both are required: "
     "no command line can give both or leave either out"},
    {"two required members of a group that allows one",
     [](Command& c) {
       // A group declared with members only allows one of them, as its message states.
       c.arg(Arg("a").long_name("a").required())
           .arg(Arg("b").long_name("b").required())
           .group(cli::ArgGroup("ab").members({"a", "b"}));
     },
     "ab",
     "group 'ab' of command 'tool': its members 'a' and 'b' are both required, and it allows one "
     "only: no command line can give both"},
    {"member of a group that allows one requiring another member",
     [](Command& c) {
       // With exactly_one, 'a' would always bring in 'b' as well, and the group forbids the pair.
       c.arg(Arg("a").long_name("a").requires_("b"))
           .arg(Arg("b").long_name("b"))
           .group(cli::ArgGroup("ab").members({"a", "b"}).exactly_one());
     },
     "ab",
     "group 'ab' of command 'tool': its member 'a' requires its member 'b', and it allows one "
     "only: no command line can give 'a'"},
    {"argument that stands alone yet is required",
     [](Command& c) {
       // Required and exclusive together mean no other argument could ever be given.
       c.arg(Arg("manual").long_name("manual").action(ArgAction::SetTrue).exclusive().required());
     },
     "manual",
     "argument 'manual' ('--manual') of command 'tool': it is required and stands alone "
     "(exclusive): no other argument could be given"},
    {"argument that stands alone yet requires another",
     [](Command& c) {
       // An exclusive argument that requires another can never have it beside it.
       c.arg(Arg("manual")
                 .long_name("manual")
                 .action(ArgAction::SetTrue)
                 .exclusive()
                 .requires_("out"))
           .arg(Arg("out").long_name("out"));
     },
     "manual",
     "argument 'manual' ('--manual') of command 'tool': it stands alone (exclusive) and requires "
     "'out', which can never stand beside it"},
    // Names that no command line can give.
    {"empty long name", [](Command& c) { c.arg(Arg("x").long_name("")); }, "x",
     "argument 'x' ('-- <x>') of command 'tool': its long name '--' cannot be given: '--' alone "
     "ends the options"},
    {"long name holding '='", [](Command& c) { c.arg(Arg("x").long_name("a=b")); }, "x",
     "argument 'x' ('--a=b <x>') of command 'tool': its long name '--a=b' cannot be given: '=' "
     "ends a long name and starts its value"},
    {"long name holding a NUL",
     [](Command& c) { c.arg(Arg("x").long_name(std::string("a\0b", 3))); }, "x",
     "argument 'x' ('--a\\0b <x>') of command 'tool': its long name '--a\\0b' cannot be given: no "
     "command line holds a NUL"},
    {"negation holding '='",
     [](Command& c) {
       // The negation is given without dashes and shown with '--' in front of it.
       c.arg(Arg("color").long_name("color").negation("no=color").action(ArgAction::SetTrue));
     },
     "color",
     "argument 'color' ('--color') of command 'tool': its negation '--no=color' cannot be given: "
     "'=' ends a long name and starts its value"},
    {"short letter '-'",
     [](Command& c) { c.arg(Arg("x").short_name(U'-').action(ArgAction::SetTrue)); }, "x",
     "argument 'x' ('--') of command 'tool': its short name '--' cannot be given: after '-' it "
     "reads as a long option"},
    {"short letter '='",
     [](Command& c) { c.arg(Arg("x").short_name(U'=').action(ArgAction::SetTrue)); }, "x",
     "argument 'x' ('-=') of command 'tool': its short name '-=' cannot be given in a group: '=' "
     "after a letter starts its value"},
    {"short letter that is no character",
     [](Command& c) { c.arg(Arg("x").short_name(char32_t{0xD800}).action(ArgAction::SetTrue)); },
     "x",
     "argument 'x' ('-\uFFFD') of command 'tool': its short name '-\uFFFD' cannot be given: it is "
     "no Unicode character, and no text can hold it"},
    // Styles come from the command's styles, never from the texts.
    {"help holding an escape sequence",
     [](Command& c) { c.arg(Arg("x").long_name("x").help("\x1b[1mbold\x1b[0m")); }, "x",
     "argument 'x' ('--x <x>') of command 'tool': its help holds the control character "
     "'\\u{1b}', which a terminal acts on rather than shows; styles come from the command's "
     "cli::Styles"},
    {"about text holding a C1 control",
     [](Command& c) {
       // The literal is split so that the hex escape ends after two digits; otherwise the
       // following "31" would be read as part of it.
       c.about(
           "\xc2\x9b"
           "31mred");
     },
     "tool",
     "command 'tool': its about text holds the control character '\\u{9b}', which a terminal "
     "acts on rather than shows; styles come from the command's cli::Styles"},
    {"possible value holding a carriage return",
     [](Command& c) {
       // Control characters are also checked in the help texts of possible values.
       c.arg(Arg("mode").long_name("mode").possible_values({{"fast", "quick\rslow", false}}));
     },
     "mode",
     "argument 'mode' ('--mode <mode>') of command 'tool': its help of a possible value holds the "
     "control character '\\r', which a terminal acts on rather than shows; styles come from the "
     "command's cli::Styles"},
};

class DeclarationProblems : public testing::TestWithParam<ProblemCase> {};

// Every row starts from a fresh, unfrozen command.
TEST_P(DeclarationProblems, EachIsReportedNamingTheArgumentAndTheCommand) {
  const auto& c = GetParam();
  Command command("tool");
  c.declare(command);
  const auto found = command.problems();
  ASSERT_EQ(found.size(), 1u) << testing::PrintToString(found);
  EXPECT_EQ(found.front(), (cli::DeclarationProblem{c.argument, c.message}));
  // Asking for problems does not freeze the command.
  EXPECT_FALSE(command.is_frozen());
}

// Runs the test once for each row of the table.
INSTANTIATE_TEST_SUITE_P(Table, DeclarationProblems, testing::ValuesIn(kProblems));

// What the parser does reach is no problem: a required positional after a
// variadic one takes its share, and an option ends a run of any length.
TEST(Declaration, ReachableLayoutsAndSharedNamesHaveNoProblems) {
  // Layouts the parser can reach or that share names legally; each must report no problems before
  // or after freezing.
  const std::function<void(Command&)> declarations[] = {
      [](Command& c) {
        c.arg(Arg("src").value_name("SRC").num_values(cli::at_least(1)).action(ArgAction::Append))
            .arg(Arg("dest").value_name("DEST").required());
      },
      [](Command& c) {
        c.arg(Arg("verbose").short_name(U'v').action(ArgAction::SetTrue))
            .arg(Arg("src").value_name("SRC").num_values(cli::at_least(1)).required())
            .arg(Arg("extra").value_name("EXTRA"));
      },
      [](Command& c) {
        // A bounded positional leaves room for the optional one after it.
        c.arg(Arg("some").num_values(cli::between(1, 3)).required()).arg(Arg("rest"));
      },
      // One of the help flag's names is enough.
      [](Command& c) { c.arg(Arg("host").short_name(U'h')); },
      [](Command& c) {
        // Defaults that their value parser or possible values accept are not problems.
        c.arg(Arg("level").long_name("level").value_parser(level_parser()).default_value("3"))
            .arg(Arg("mode")
                     .long_name("mode")
                     .possible_values({{"a", "", false}, {"b", "", true}})
                     .default_value("b"));
      },
  };
  for (const auto& declare : declarations) {
    Command command("tool");
    declare(command);
    EXPECT_EQ(command.problems(), std::vector<cli::DeclarationProblem>{});
    // Freezing a command with no problems goes ahead without stopping.
    command.freeze();
    EXPECT_EQ(command.problems(), std::vector<cli::DeclarationProblem>{});
  }
  // The shared sample command used by the other tests is also free of problems.
  EXPECT_EQ(cli_test::sample_command().problems(), std::vector<cli::DeclarationProblem>{});
}

// A settings file that must exist when it is read: a parser that looks at
// the world, as most parsers of files do.
fallible::Result<std::string, std::string> existing_file(std::string_view path) {
  // Its result depends on the file system, so it is left impure.
  if (!std::filesystem::is_regular_file(path)) return fallible::fail(std::string("no such file"));
  return std::string(path);
}

// A default is tried when the declaration is checked only through a pure
// parser; through one that looks at the world, only when a parse uses it,
// as a value from the line is: a build that checks starts as one that does
// not, whatever the file system holds.
TEST(Declaration, ADefaultIsParsedWhenUsedUnlessItsParserIsPure) {
  // A scratch directory, in which the default's file does not exist at first.
  cli_test::Scratch scratch;
  const auto absent = (scratch.path() / "settings.toml").string();
  const auto declare = [&](cli::ValueParser parser) {
    Command command("tool");
    command.arg(Arg("settings")
                    .long_name("settings")
                    .value_name("FILE")
                    .value_parser(std::move(parser))
                    .default_value(absent));
    return command;
  };
  const auto looking = cli::value_parser_from<std::string>(existing_file);
  // A parser built with value_parser_from is not pure unless it is marked so, as the stock parsers
  // are.
  EXPECT_FALSE(looking.is_pure());
  auto command = declare(looking);
  // The impure parser's default is not tried at the check, so the missing file is no problem.
  EXPECT_EQ(command.problems(), std::vector<cli::DeclarationProblem>{});
  command.freeze<true>();  // as in a build with assertions on: no problem, no stop

  // Named on the line, the default is never read.
  cli_test::write(scratch.path() / "given.toml", "");
  const auto given = (scratch.path() / "given.toml").string();
  const std::vector<std::string> with_file{"tool", "--settings", given};
  // A value given on the line means the default is never parsed.
  EXPECT_EQ(command.try_parse(with_file)->get_one<std::string>("settings"), given);
  // Used, it is parsed then, and the error says whose value it was.
  const std::vector<std::string> bare{"tool"};
  auto error = command.try_parse(bare);
  ASSERT_FALSE(error);
  // An absent file rejected at parse time is reported as a value validation error.
  EXPECT_EQ(error.error().kind(), cli::ErrorKind::ValueValidation);
  EXPECT_EQ(cli::plain_text(cli::error_text(error.error(), command)),
            "error: invalid value " + diagnostic::quote(absent) +
                " for '--settings <FILE>': no such file\n\n  tip: the value is the default of "
                "'--settings <FILE>'\n\nFor more information, try '--help'.\n");
  // Once the file exists, the same default parses, so a default is parsed at each parse and no
  // earlier result is kept.
  cli_test::write(absent, "");
  EXPECT_EQ(command.try_parse(bare)->get_one<std::string>("settings"), absent);

  // Marked pure, the same parser has its default tried at the check.
  std::filesystem::remove(absent);
  // The same parser marked pure has its default tried at the check, and the missing file becomes a
  // declaration problem.
  const auto pure = declare(looking.pure());
  ASSERT_EQ(pure.problems().size(), 1u);
  EXPECT_NE(pure.problems().front().message.find("is rejected by its value parser: no such file"),
            std::string::npos);
  // The stock parsers are pure; the text form of any default is checked.
  for (const auto& parser :
       {cli::text_value_parser(), cli::possible_value_text_parser(), cli::integer_parser<int>(),
        cli::floating_parser<double>(), cli::boolean_parser(), cli::path_parser()}) {
    EXPECT_TRUE(parser.is_pure());
  }
  // Even through an impure parser, a default outside the possible values is found at the check.
  Command listed("tool");
  listed.arg(Arg("mode")
                 .long_name("mode")
                 .possible_values({{"fast", "", false}})
                 .value_parser(looking)
                 .default_value("slow"));
  EXPECT_EQ(listed.problems().size(), 1u);
}

// Two problems are declared: a shared long name and, for the positional 'b', a shared id. The
// regex escapes parentheses and brackets.
TEST(DeclarationDeathTest, FreezeWritesEveryProblemAndStops) {
  Command command("tool");
  command.arg(Arg("a").long_name("same")).arg(Arg("b").long_name("same")).arg(Arg("b"));
  // As in a build with assertions on.
  EXPECT_DEATH(command.freeze<true>(),
               "error: the declaration of command 'tool' has 2 problems:\n"
               "  argument 'b' \\('--same <b>'\\) of command 'tool': its long name '--same' is "
               "also that of argument 'a' \\('--same <a>'\\)\n"
               "  argument 'b' \\('\\[b\\]'\\) of command 'tool': its id is also that of "
               "argument 'b' \\('--same <b>'\\)\n");
}

TEST(DeclarationDeathTest, ChangingAFrozenDeclarationStops) {
  // Each change is made on a command that is already frozen and must stop with its message.
  const std::pair<std::function<void(Command&)>, const char*> cases[] = {
      {[](Command& c) { c.arg(Arg("late").long_name("late")); },
       "error: cannot add argument 'late' \\('--late <late>'\\) to command 'tool' after "
       "freeze\\(\\)"},
      {[](Command& c) {
         (void)c.arg<bool>(Arg("flag").long_name("flag").action(ArgAction::SetTrue));
       },
       "error: cannot add argument 'flag' \\('--flag'\\) to command 'tool' after freeze\\(\\)"},
      {[](Command& c) { c.about("later"); },
       "error: cannot change command 'tool' after freeze\\(\\)"},
  };
  for (const auto& [change, message] : cases) {
    // The sample command is frozen, so a fresh copy is taken for each change.
    auto command = cli_test::sample_command();
    EXPECT_DEATH(change(command), message);
  }
}

// Every parse or rendering entry point must stop on a command that was never frozen.
TEST(DeclarationDeathTest, ParsingOrRenderingBeforeFreezeStops) {
  const std::vector<std::string> line{"tool", "in"};
  const std::function<void(const Command&)> uses[] = {
      [&](const Command& c) { (void)c.try_parse(line); },
      [](const Command& c) { (void)cli::help_text(c, cli::HelpMode::Short); },
      [](const Command& c) { (void)cli::usage_text(c); },
      [](const Command& c) { (void)cli::version_text(c); },
      [](const Command& c) { (void)cli::man_page(c, "tool", "2026-01-02"); },
      [](const Command& c) { (void)cli::completion_script(c, cli::Shell::Bash, "tool"); },
      [](const Command& c) {
        (void)cli::error_text(cli::Error::bare(cli::ErrorKind::UnknownArgument, "x"), c);
      },
      [&](const Command& c) { (void)cli::run_command(c, line, {}); },
  };
  // This command is never frozen.
  Command command("tool");
  command.arg(Arg("input"));
  for (const auto& use : uses) {
    EXPECT_DEATH(use(command),
                 "error: command 'tool' is parsed or rendered before freeze\\(\\); freeze it once "
                 "its declaration is complete");
  }
}

// The program name comes from each parse, never from the declaration.
TEST(Declaration, UsageLinesShowTheNameOfTheirOwnParse) {
  const auto command = cli_test::sample_command();
  // A copy is kept so that later parses can be shown to leave the declaration unchanged.
  const auto before = command;
  const std::vector<std::string> first{"/bin/first", "--bogus"}, second{"./second", "--bogus"},
      none{"", "--bogus"};
  auto a = command.try_parse(first);
  auto b = command.try_parse(second);
  auto c = command.try_parse(none);
  ASSERT_FALSE(a);
  ASSERT_FALSE(b);
  ASSERT_FALSE(c);
  EXPECT_NE(cli::plain_text(cli::error_text(a.error(), command)).find("Usage: first [OPTIONS]"),
            std::string::npos);
  EXPECT_NE(cli::plain_text(cli::error_text(b.error(), command)).find("Usage: second [OPTIONS]"),
            std::string::npos);
  // An empty program path falls back to the declaration's name, 'tool'.
  EXPECT_NE(cli::plain_text(cli::error_text(c.error(), command)).find("Usage: tool [OPTIONS]"),
            std::string::npos);
  EXPECT_TRUE(command == before);

  const std::vector<std::string> good{"/usr/bin/third", "in"};
  const auto matches = command.try_parse(good);
  ASSERT_TRUE(matches);
  // The program name is the last component of the path it came from.
  EXPECT_EQ(matches->program_name(), "third");
  // An error found after the parse names the program the same way.
  const auto later = cli::Error::bare(cli::ErrorKind::ValueValidation, "later");
  // An error built after the parse shows that parse's name when it is passed in.
  EXPECT_NE(cli::plain_text(cli::error_text(later, command, matches->program_name()))
                .find("Usage: third [OPTIONS]"),
            std::string::npos);
  // Rendering outside a parse shows the declaration's program name.
  EXPECT_EQ(cli::plain_text(cli::usage_text(command)).substr(0, 5), "tool ");
  Command named("tool");
  // A declared program name given as a path is also shown as its last component.
  named.program_name("/opt/bin/tool-7").arg(Arg("input")).freeze();
  EXPECT_EQ(cli::plain_text(cli::usage_text(named)), "tool-7 [input]");
}

// A manual page takes the name passed to it, not one left over from an earlier parse.
TEST(Declaration, ManualPageAfterAParseShowsTheNameItIsGiven) {
  const auto command = cli_test::sample_command();
  const std::vector<std::string> line{"/bin/earlier", "in"};
  ASSERT_TRUE(command.try_parse(line));
  const auto page = cli::man_page(command, "given", "2026-01-02");
  EXPECT_NE(page.find(".SH SYNOPSIS\n\\fBgiven\\fR"), std::string::npos) << page;
  EXPECT_EQ(page.find("earlier"), std::string::npos) << page;
}

// Run under ThreadSanitizer too (the concurrency label): one declaration,
// parsed by several threads at once, each with its own program name and values.
TEST(Declaration, OneDeclarationParsesOnSeveralThreadsAtOnce) {
  const auto command = cli_test::sample_command();
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  // Each thread writes only its own counter, so the counters need no locking; they are read only
  // after every join.
  std::vector<int> failures(kThreads, 0);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // t is captured by value, so each thread keeps its own index while the loop moves on.
      threads.emplace_back([&, t] {
        const std::string program = "prog" + std::to_string(t);
        const std::string input = "in" + std::to_string(t);
        // Each thread's program name, level and input differ, so any value crossing between
        // threads shows as a failure.
        const std::vector<std::string> good{"/bin/" + program, "-l", std::to_string(t), input};
        const std::vector<std::string> bad{"/bin/" + program, "--bogus"};
        for (int round = 0; round < kRounds; ++round) {
          const auto matches = command.try_parse(good);
          if (!matches || matches->program_name() != program ||
              matches->get_one<int>("level") != t ||
              matches->get_one<std::string>("input") != input) {
            ++failures[static_cast<std::size_t>(t)];
          }
          // The error's usage line must show this thread's own program name.
          const auto error = command.try_parse(bad);
          if (error || cli::plain_text(cli::error_text(error.error(), command))
                               .find("Usage: " + program + " ") == std::string::npos) {
            ++failures[static_cast<std::size_t>(t)];
          }
        }
      });
    }
    for (auto& thread : threads) thread.join();
  }
  // Every thread must finish every round without a single failure.
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
