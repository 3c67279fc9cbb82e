// Help wrapped to a width: widths and declarations, the help texts they give.
#include <gtest/gtest.h>

#include <string>

#include "sample_command.hpp"
#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;

namespace {

// Each case appends its text to an empty StyledText, as if it started at `column` of a line at
// most `width` columns wide, each further line beginning with `indent` blanks. For example, "one
// two three" at width 9 keeps "one two" (7 columns), since adding " three" would reach 13, and
// sets "three" after two blanks.
TEST(Wrap, StyledTextBreaksAtBlanks) {
  struct Case {
    const char* what;
    const char* text;
    // `column` is where the first line starts, taken by what came before it: in "from a column",
    // "aa bb" ends at column 9 and " cc" would end at 12, past 10.
    std::size_t column, indent, width;
    const char* wrapped;
  };
  const Case cases[] = {
      {"fits", "one two", 0, 0, 7, "one two"},
      {"breaks before the word that does not fit", "one two three", 0, 2, 9, "one two\n  three"},
      {"the blanks at a break go", "one   two", 0, 0, 5, "one\ntwo"},
      {"from a column", "aa bb cc", 4, 4, 10, "aa bb\n    cc"},
      {"a word longer than the line is split", "abcdefghij k", 0, 0, 4, "abcd\nefgh\nij k"},
      {"a long word starts a line of its own", "a bcdefgh", 0, 0, 4, "a\nbcde\nfgh"},
      {"wide characters count two", "\xE7\x94\xBB\xE5\x83\x8F \xE7\x94\xBB", 0, 0, 5,
       "\xE7\x94\xBB\xE5\x83\x8F\n\xE7\x94\xBB"},
      {"a wide word is split between characters", "\xE7\x94\xBB\xE5\x83\x8F\xE7\x94\xBB", 0, 0, 5,
       "\xE7\x94\xBB\xE5\x83\x8F\n\xE7\x94\xBB"},
      {"a combining mark stays with its letter", "abce\xCC\x81", 0, 0, 4, "abce\xCC\x81"},
      {"line feeds of the text are kept and indented", "one\ntwo\n\nthree", 0, 2, 80,
       "one\n  two\n\n  three"},
      {"blanks before a line feed and at the end go", "one  \ntwo  ", 0, 0, 80, "one\ntwo"},
      {"a line holds one character at least", "ab", 0, 0, 0, "a\nb"},
  };
  for (const auto& c : cases) {
    cli::StyledText out;
    out.append_wrapped(cli::StyledText(c.text), c.column, c.indent, c.width);
    // The case's description names the failing case in gtest's message.
    EXPECT_EQ(out.plain(), c.wrapped) << c.what;
  }
}

// A styled span that is broken across lines is reset before each line feed and set again after the
// indent, so the indent itself is never coloured. At width 12 with indent 2, "see [possible" would
// take 13 columns, so the break falls after "see".
TEST(Wrap, StylesSurviveEachLine) {
  const cli::Style green{.bold = false, .underline = false, .foreground = cli::ansi::green};
  cli::StyledText text("see ");
  text.append(green, "[possible values: a, b]").append(" end");
  cli::StyledText out;
  out.append_wrapped(text, 0, 2, 12);
  EXPECT_EQ(out.plain(), "see\n  [possible\n  values: a,\n  b] end");
  EXPECT_EQ(
      out.ansi(),
      "see\n  \x1b[32m[possible\x1b[0m\n  \x1b[32mvalues: a,\x1b[0m\n  \x1b[32mb]\x1b[0m end");
}

// Ten wide characters, twenty columns, and no blank.
const std::string kTitleHelp =
    "\xE7\x94\xBB\xE5\x83\x8F\xE3\x81\xAE\xE9\xA1\x8C\xE5\x90\x8D\xE3\x82\x92\xE6\x9B\xB8"
    "\xE3\x81\x8D\xE8\xBE\xBC\xE3\x82\x80";

// Builds one command that asks for help wrapped at `columns`, with texts chosen to break in each
// way: a long about and after-help, possible values with their own help, a help of wide characters
// without a blank, and an unbroken checksum.
cli::Command wrapping(std::size_t columns) {
  cli::Command command("shrink");
  command.about("Shrinks pictures of any kind to the size that is asked for")
      .after_help("Pictures are read whole; a folder is read picture by picture.")
      .wrap_help(columns);
  // The title help is twice kTitleHelp, forty columns, so it splits at 40 columns and fits whole
  // at 60.
  command.arg(cli::Arg("input").value_name("PICTURE").required().help("The picture to shrink"))
      .arg(cli::Arg("mode")
               .short_name(U'm')
               .long_name("mode")
               .possible_values({{"fast", "quick and rough, for previews of many pictures", false},
                                 {"good", "slow", false}})
               .default_value("good")
               .help("How to shrink it")
               .long_help("How to shrink it: the one mode that suits the picture best"))
      .arg(cli::Arg("title").long_name("title").help(kTitleHelp + kTitleHelp))
      .arg(cli::Arg("checksum")
               .long_name("checksum")
               .help("sha256:0123456789abcdef0123456789abcdef0123456789abcdef"));
  // The help texts below are read only from the frozen command.
  command.freeze();
  return command;
}

// At 40 columns the help under each row starts at column 10 and has 30 columns; at 60 it has 50.
// So the title splits after fifteen wide characters at 40, and the checksum splits after "sha256:"
// plus 23 hex digits (30 columns) at 40, and after 43 at 60.
TEST(Wrap, HelpAtEachWidth) {
  struct Case {
    std::size_t columns;
    cli::HelpMode mode;
    std::string help;
  };
  const Case cases[] = {
      {40, cli::HelpMode::Short,
       "Shrinks pictures of any kind to the size\n"
       "that is asked for\n"
       "\n"
       "Usage: shrink [OPTIONS] <PICTURE>\n"
       "\n"
       "Arguments:\n"
       "  <PICTURE>  The picture to shrink\n"
       "\n"
       "Options:\n"
       "  -m, --mode <mode>\n"
       "          How to shrink it [default:\n"
       "          good] [possible values: fast,\n"
       "          good]\n"
       "      --title <title>\n"
       // Fifteen wide characters fill the thirty columns beside the indent.
       "          \xE7\x94\xBB\xE5\x83\x8F\xE3\x81\xAE\xE9\xA1\x8C\xE5\x90\x8D\xE3\x82\x92"
       "\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC\xE3\x82\x80\xE7\x94\xBB\xE5\x83\x8F\xE3\x81\xAE"
       "\xE9\xA1\x8C\xE5\x90\x8D\n"
       "          \xE3\x82\x92\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC\xE3\x82\x80\n"
       "      --checksum <checksum>\n"
       "          sha256:0123456789abcdef0123456\n"
       "          789abcdef0123456789abcdef\n"
       "  -h, --help\n"
       "          Print help (see more with\n"
       "          '--help')\n"
       "\n"
       "Pictures are read whole; a folder is\n"
       "read picture by picture.\n"},
      {60, cli::HelpMode::Long,
       "Shrinks pictures of any kind to the size that is asked for\n"
       "\n"
       "Usage: shrink [OPTIONS] <PICTURE>\n"
       "\n"
       "Arguments:\n"
       "  <PICTURE>\n"
       "          The picture to shrink\n"
       "\n"
       "Options:\n"
       "  -m, --mode <mode>\n"
       "          How to shrink it: the one mode that suits the\n"
       "          picture best\n"
       "\n"
       "          Possible values:\n"
       "          - fast: quick and rough, for previews of many\n"
       "                  pictures\n"
       "          - good: slow\n"
       "          \n"
       "          [default: good]\n"
       "\n"
       "      --title <title>\n"
       "          " +
           kTitleHelp + kTitleHelp +
           "\n"
           "\n"
           "      --checksum <checksum>\n"
           "          sha256:0123456789abcdef0123456789abcdef0123456789a\n"
           "          bcdef\n"
           "\n"
           "  -h, --help\n"
           "          Print help (see a summary with '-h')\n"
           "\n"
           "Pictures are read whole; a folder is read picture by\n"
           "picture.\n"},
  };
  for (const auto& c : cases) {
    const auto command = wrapping(c.columns);
    // The columns value names the failing case.
    EXPECT_EQ(cli::plain_text(cli::help_text(command, c.mode)), c.help) << c.columns;
    // A command that asked for a width gives the same help as one laid out explicitly at that
    // width.
    EXPECT_EQ(cli::help_text_at_width(command, c.mode, c.columns), cli::help_text(command, c.mode));
  }
}

// When the rows are short enough, each help starts beside its row at one shared column (21 here)
// and wraps within the rest of the 60 columns: "Say more about each step, and about the" ends
// exactly at column 60.
TEST(Wrap, ShortHelpBesideTheRowsAndInColour) {
  cli::Styles styles;
  // The possible-values note takes this context style, which the escapes checked below carry as
  // green.
  styles.context.foreground = cli::ansi::green;
  auto command = cli::Command("tool");
  command.wrap_help(60).styles(styles);
  command.arg(cli::Arg("verbose")
                  .short_name(U'v')
                  .action(cli::ArgAction::SetTrue)
                  .help("Say more about each step, and about the steps skipped for lack of time"));
  command.arg(cli::Arg("mode").long_name("mode").possible_values(
      {{"fast", "", false}, {"slow", "", false}, {"careful", "", false}, {"thorough", "", false}}));
  command.freeze();
  const auto help = cli::help_text(command, cli::HelpMode::Short);
  EXPECT_EQ(help.plain(),
            "Usage: tool [OPTIONS]\n"
            "\n"
            "Options:\n"
            "  -v                 Say more about each step, and about the\n"
            "                     steps skipped for lack of time\n"
            "      --mode <mode>  [possible values: fast, slow, careful,\n"
            "                     thorough]\n"
            "  -h, --help         Print help\n");
  // Each line of the note in its style, reset before the line break.
  EXPECT_NE(
      help.ansi().find("      \x1b[1m--mode\x1b[0m <mode>  \x1b[32m[possible values: fast, "
                       "slow, careful,\x1b[0m\n                     \x1b[32mthorough]\x1b[0m\n"),
      std::string::npos)
      << help.ansi();
}

// Styles come only through the command's Styles: an escape sequence in a
// declared text is shown escaped, in any build, and takes the columns its
// escape takes on the screen.
TEST(Wrap, ControlCharactersInHelpTextsAreShownEscaped) {
  cli::Command command("tool");
  command.version("1.0\x1b]0;title\x07")
      .about("Shows \x1b[1mbold\x1b[0m words")
      .after_help("Line\rover")
      .wrap_help(60)
      .color(cli::ColorChoice::Always)
      .arg(cli::Arg("mode")
               .long_name("mode")
               .help("\x1b[31mred\x1b[0m one two three four five")
               .long_help("The mode\xc2\x9b"
                          "2J, clearing nothing")
               .possible_values({{"fast", "quick\tand small", false}}))
      .subcommand(cli::Command("sub").about("\x1b[7mreversed\x1b[0m"));
  command.freeze<false>();  // as a build that does not check: the help still shows no escape
  // Escapes count the columns their escaped form takes: the mode help up to "three" ends at column
  // 57, so " four" would pass 60 and goes to the next line.
  EXPECT_EQ(cli::plain_text(cli::help_text(command, cli::HelpMode::Short)),
            "Shows \\u{1b}[1mbold\\u{1b}[0m words\n"
            "\n"
            "Usage: tool [OPTIONS] [COMMAND]\n"
            "\n"
            "Commands:\n"
            "  sub   \\u{1b}[7mreversed\\u{1b}[0m\n"
            "  help  Print this message or the help of the given subcommand(s)\n"
            "\n"
            "Options:\n"
            "      --mode <mode>  \\u{1b}[31mred\\u{1b}[0m one two three\n"
            "                     four five [possible values: fast]\n"
            "  -h, --help         Print help (see more with '--help')\n"
            "  -V, --version      Print version\n"
            "\n"
            "Line\\rover\n");
  const auto long_help = cli::help_text(command, cli::HelpMode::Long);
  EXPECT_NE(long_help.plain().find("The mode\\u{9b}2J, clearing nothing"), std::string::npos)
      << long_help.plain();
  // A tab in a possible value's help shows as \t, not as a raw tab.
  EXPECT_NE(long_help.plain().find("- fast: quick\\tand small"), std::string::npos)
      << long_help.plain();
  // The only escape sequences are the styles' own.
  for (const auto& text : {cli::help_text(command, cli::HelpMode::Short).ansi(), long_help.ansi(),
                           cli::version_text(command).plain()}) {
    // With the styles' own sequences removed, no escape, carriage return, tab or bell byte may
    // remain in the short help, long help or version text.
    EXPECT_EQ(cli::strip_escape_sequences(text).find_first_of("\x1b\r\t\x07"), std::string::npos)
        << text;
    // The raw two-byte control must not reach any of the texts either, since it is not caught by
    // the byte check above.
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << text;
  }
  // The version text escapes in the same way; its plain form is compared in full.
  EXPECT_EQ(cli::version_text(command).plain(), "tool 1.0\\u{1b}]0;title\\u{7}\n");
}

// Without wrap_help the help equals help laid out at width 0, meaning no wrapping, in both help
// modes.
TEST(Wrap, CommandsThatDoNotAskAreNeverWrapped) {
  auto command = cli_test::sample_command();
  for (const auto mode : {cli::HelpMode::Short, cli::HelpMode::Long}) {
    EXPECT_EQ(cli::help_text(command, mode), cli::help_text_at_width(command, mode, 0));
  }
  cli::Command narrow("narrow");
  // A terminal width alone does not ask for wrapping: the help line stays whole though it is wider
  // than 20.
  narrow.term_width(20).arg(cli::Arg("x").long_name("x").help("A help far wider than twenty"));
  narrow.freeze();
  EXPECT_EQ(cli::plain_text(cli::help_text(narrow, cli::HelpMode::Short)),
            "Usage: narrow [OPTIONS]\n\nOptions:\n      --x <x>\n          A help far wider than "
            "twenty\n  -h, --help\n          Print help\n");
}

}  // namespace
