// Help layout rules on a command of its own.
#include <gtest/gtest.h>

#include "sample_command.hpp"
#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;

namespace {

// In each section the help text starts two columns past its widest row. In Options, "      --pair
// <KEY> <VALUE>" is 26 columns wide, so help starts at column 28. In Arguments, "  [REST]..." is
// 11 columns wide, so "The input" starts at column 13. Rows without help end without trailing
// spaces.
TEST(Help, SameLineColumnsWhenTheRowsAreNarrow) {
  auto command = cli_test::sample_command();
  EXPECT_EQ(cli::plain_text(cli::help_text(command, cli::HelpMode::Short)),
            "Does things\n"
            "\n"
            "Usage: tool [OPTIONS] <INPUT> [REST]...\n"
            "\n"
            "Arguments:\n"
            "  <INPUT>    The input\n"
            "  [REST]...\n"
            "\n"
            "Options:\n"
            "  -v, --verbose             Say more\n"
            "  -l, --level <N>           How hard to try [default: 1]\n"
            "  -t, --tag <TAG>\n"
            "      --pair <KEY> <VALUE>\n"
            "      --mode <mode>         [possible values: fast, slow]\n"
            "  -h, --help                Print help\n"
            "  -V, --version             Print version\n");
}

// This command's long help adds nothing, so `-h` and `--help` both stop the parse with the same
// error text.
TEST(Help, WithoutValueHelpBothFlagsShowTheShortHelp) {
  auto command = cli_test::sample_command();
  const std::vector<std::string> long_flag{"tool", "--help"}, short_flag{"tool", "-h"};
  auto by_long = command.try_parse(long_flag);
  auto by_short = command.try_parse(short_flag);
  ASSERT_FALSE(by_long);
  ASSERT_FALSE(by_short);
  EXPECT_EQ(cli::error_text(by_long.error(), command), cli::error_text(by_short.error(), command));
  EXPECT_FALSE(command.long_help_differs());
}

// Without a version there is no `-V` row, and `version_text` shows only the name. Help starts at
// column 15 here, two past the 13-column "      --x <x>" row.
TEST(Help, NoVersionNoVersionFlag) {
  cli::Command command("bare");
  command.arg(cli::Arg("x").long_name("x").help("An option")).freeze();
  EXPECT_EQ(
      cli::plain_text(cli::help_text(command, cli::HelpMode::Short)),
      "Usage: bare [OPTIONS]\n\nOptions:\n      --x <x>  An option\n  -h, --help   Print help\n");
  EXPECT_EQ(cli::plain_text(cli::version_text(command)), "bare\n");
}

// Given no list, required options appear by name and the rest fold into "[OPTIONS]". Given a list
// of used ids, "[OPTIONS]" disappears and "--opt <opt>" is spelled out.
TEST(Help, UsageShowsRequiredAndUsedOptions) {
  cli::Command command("req");
  command.arg(cli::Arg("name").long_name("name").required())
      .arg(cli::Arg("opt").long_name("opt"))
      .arg(cli::Arg("file"))
      .freeze();
  EXPECT_EQ(cli::plain_text(cli::usage_text(command)), "req [OPTIONS] --name <name> [file]");
  const std::vector<std::string> used{"opt"};
  EXPECT_EQ(cli::plain_text(cli::usage_text(command, used)),
            "req --name <name> --opt <opt> [file]");
}

// Three rows share display order 999 and one has order 0. The row with order 0 comes first, and
// the others sort by a key that ignores a letter's case, so "a" precedes "B". The built-in help
// row, per the assertions, lands between "B" and "z".
TEST(Help, DisplayOrderThenShortLetterKey) {
  cli::Command command("order");
  command.arg(cli::Arg("z").short_name(U'z').display_order(999))
      .arg(cli::Arg("B").short_name(U'B').display_order(999))
      .arg(cli::Arg("a").short_name(U'a').display_order(999))
      .arg(cli::Arg("first").long_name("first").display_order(0))
      .freeze();
  const auto text = cli::plain_text(cli::help_text(command, cli::HelpMode::Short));
  const auto at = [&](const char* row) { return text.find(row); };
  EXPECT_LT(at("--first"), at("-a <a>"));
  EXPECT_LT(at("-a <a>"), at("-B <B>"));  // "a0" < "b1"
  EXPECT_LT(at("-B <B>"), at("-h, --help"));
  EXPECT_LT(at("-h, --help"), at("-z <z>"));
}

// A wide character takes two columns in the help's columns, as in its
// wrapping: the help beside each row, and each possible value's, starts in
// the same terminal column whatever the characters before it.
TEST(Help, RowsAndPossibleValuesAlignByTerminalColumns) {
  cli::Command command("wide");
  command
      .arg(cli::Arg("name")
               .short_name(U'n')
               .long_name("name")
               .value_name("\u540d\u524d")
               .help("The name"))
      .arg(cli::Arg("x").long_name("x").help("An option"))
      .arg(cli::Arg("lang").long_name("lang").possible_values(
          {{"\u65e5\u672c", "Japan"}, {"ab", "Letters"}}))
      .freeze();
  // The placeholder "名前" is 6 bytes but 4 columns. The help beside it starts at column 21, the
  // same as for "--x <x>" (13 columns plus 8 spaces), so widths are counted in terminal columns,
  // not bytes.
  EXPECT_EQ(cli::plain_text(cli::help_text(command, cli::HelpMode::Short)),
            "Usage: wide [OPTIONS]\n"
            "\n"
            "Options:\n"
            "  -n, --name <\u540d\u524d>  The name\n"
            "      --x <x>        An option\n"
            "      --lang <lang>  [possible values: \u65e5\u672c, ab]\n"
            "  -h, --help         Print help (see more with '--help')\n");
  // In the long help, "日本:" spans 5 columns and "ab:" spans 3. "ab:" therefore gets three spaces
  // where "日本:" gets one, so "Letters" and "Japan" start in the same column.
  const auto long_help = cli::plain_text(cli::help_text(command, cli::HelpMode::Long));
  EXPECT_NE(long_help.find("          Possible values:\n"
                           "          - \u65e5\u672c: Japan\n"
                           "          - ab:   Letters\n"),
            std::string::npos)
      << long_help;
}

}  // namespace
