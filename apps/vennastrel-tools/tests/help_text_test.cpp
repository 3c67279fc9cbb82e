// The texts a user of dat2krv reads, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;

namespace {

using dat2krv::Args;

// The full help text. Each description sits on its own indented line, each possible value can
// carry its own help, and the blank line before [default] keeps its indentation spaces.
const std::string kLongHelp = std::string(
    "Strips one or more Asheron's Call DAT files into a namespace-aware KRV archive\n"
    "\n"
    "Usage: dat2krv [OPTIONS] <[NAMESPACE=]DAT ... KRV> <[NAMESPACE=]DAT ... KRV>...\n"
    "\n"
    "Arguments:\n"
    "  <[NAMESPACE=]DAT ... KRV> <[NAMESPACE=]DAT ... KRV>...\n"
    "          Input DAT specs followed by the output KRV path. The last positional argument is "
    "always the output path. Use `namespace=path` for any input that needs an explicit namespace\n"
    "\n"
    "Options:\n"
    "      --profile <PROFILE>\n"
    "          Archive profile to emit: pruned, full, micro, or boot. Defaults to full\n"
    "\n"
    "          Possible values:\n"
    "          - pruned\n"
    "          - full\n"
    "          - micro\n"
    "          - boot:   Phase 5.0 obj 8 \u2014 bootstrap pack for the browser's manifest-mode "
    "resource source. See `StripperManifest::boot` for inclusion rules\n"
    "          \n"
    "          [default: full]\n"
    "\n"
    "      --boot-landblock <BOOT_LANDBLOCK>\n"
    "          Boot landblock when `--profile boot`. Hex (`0xA9B4`, default Tallowmere). Ignored "
    "for other profiles\n"
    "          \n"
    "          [default: 0xA9B4]\n"
    "\n"
    "  -h, --help\n"
    "          Print help (see a summary with '-h')\n"
    "\n"
    "  -V, --version\n"
    "          Print version\n");

// The summary help text. Each description is one line, with the default and possible values added
// in brackets, and no blank lines between options.
const std::string kShortHelp = std::string(
    "Strips one or more Asheron's Call DAT files into a namespace-aware KRV archive\n"
    "\n"
    "Usage: dat2krv [OPTIONS] <[NAMESPACE=]DAT ... KRV> <[NAMESPACE=]DAT ... KRV>...\n"
    "\n"
    "Arguments:\n"
    "  <[NAMESPACE=]DAT ... KRV> <[NAMESPACE=]DAT ... KRV>...\n"
    "          Input DAT specs followed by the output KRV path. The last positional argument is "
    "always the output path. Use `namespace=path` for any input that needs an explicit namespace\n"
    "\n"
    "Options:\n"
    "      --profile <PROFILE>\n"
    "          Archive profile to emit: pruned, full, micro, or boot. Defaults to full "
    "[default: full] [possible values: pruned, full, micro, boot]\n"
    "      --boot-landblock <BOOT_LANDBLOCK>\n"
    "          Boot landblock when `--profile boot`. Hex (`0xA9B4`, default Tallowmere). Ignored "
    "for other profiles [default: 0xA9B4]\n"
    "  -h, --help\n"
    "          Print help (see more with '--help')\n"
    "  -V, --version\n"
    "          Print version\n");

// Only the first "Usage: dat2krv " is replaced, and in these texts that is the only place the
// program name appears.
std::string replace_program(std::string text, const std::string& name) {
  const std::string from = "Usage: dat2krv ";
  text.replace(text.find(from), from.size(), "Usage: " + name + " ");
  return text;
}

// A successful parse returns the fixed word "parsed". Help and version requests come back as
// errors, so their text is also produced by error_text.
std::string displayed(std::initializer_list<std::string_view> arguments) {
  auto result = Args::parse_command_line(arguments);
  if (result) return "parsed";
  return cli::plain_text(cli::error_text(result.error(), Args::build_command()));
}

// Only lines ending in '\n' are collected; any text after the last newline is dropped. The long
// help therefore counts 30 lines and the short help 17.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(Help, LongHelpRequestedWithDashDashHelp) {
  EXPECT_EQ(displayed({"dat2krv", "--help"}), kLongHelp);
  // The count confirms that no long description was wrapped onto extra lines.
  EXPECT_EQ(lines_of(kLongHelp).size(), 30u);
}

TEST(Help, ShortHelpRequestedWithDashH) {
  EXPECT_EQ(displayed({"dat2krv", "-h"}), kShortHelp);
  EXPECT_EQ(lines_of(kShortHelp).size(), 17u);
}

// A declaration built without arguments names itself vennastrel-tools in the usage line.
TEST(Help, FreshDeclarationShowsTheCommandName) {
  auto command = Args::build_command();
  EXPECT_EQ(cli::plain_text(cli::help_text(command, cli::HelpMode::Long)),
            replace_program(kLongHelp, "vennastrel-tools"));
  EXPECT_EQ(cli::plain_text(cli::help_text(command, cli::HelpMode::Short)),
            replace_program(kShortHelp, "vennastrel-tools"));
}

// The program name is the last path component, and a trailing slash is ignored. An empty path, or
// one with invalid UTF-8, falls back to the declared name.
TEST(Help, ProgramNameIsTheLastComponentOfValidUtf8ProgramPaths) {
  EXPECT_EQ(displayed({"/usr/local/bin/dat2krv", "--help"}), kLongHelp);
  EXPECT_EQ(displayed({"./tools/dat2krv/", "-h"}), kShortHelp);
  EXPECT_EQ(displayed({"/opt/\xFF/dat\xFF", "--help"}),
            replace_program(kLongHelp, "vennastrel-tools"));
  EXPECT_EQ(displayed({"", "--help"}), replace_program(kLongHelp, "vennastrel-tools"));
}

// A help or version flag ends the parse, and whichever comes first wins. A positional run that the
// flag closes is still counted first, so a single portal.dat before --help gives the
// too-few-values error.
TEST(Help, RequestEndsTheParseOnceTheRunItClosesIsCounted) {
  EXPECT_EQ(displayed({"dat2krv", "portal.dat", "portal.krv", "--help"}), kLongHelp);
  EXPECT_EQ(displayed({"dat2krv", "-h", "--bogus"}), kShortHelp);
  EXPECT_EQ(displayed({"dat2krv", "--help", "-V"}), kLongHelp);
  EXPECT_EQ(displayed({"dat2krv", "-V", "--help"}), "vennastrel-tools 0.1.0\n");
  const auto too_few = displayed({"dat2krv", "portal.dat", "--help"});
  EXPECT_TRUE(too_few.starts_with("error: 2 values required")) << too_few;
}

// The version text always uses the declared name and never anything from the program path.
TEST(Version, SameTextForBothFlagsWhateverTheProgramPath) {
  for (const auto* flag : {"-V", "--version"}) {
    for (const auto* program : {"dat2krv", "/usr/bin/other", "\xFF"}) {
      auto result = Args::parse_command_line({program, flag});
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().kind(), cli::ErrorKind::DisplayVersion);
      EXPECT_EQ(cli::plain_text(cli::error_text(result.error(), Args::build_command())),
                "vennastrel-tools 0.1.0\n");
    }
  }
}

// Both flags give the same kind; only the rendered text tells long help from short.
TEST(Help, KindsOfTheDisplayOutcomes) {
  EXPECT_EQ(Args::parse_command_line({"dat2krv", "-h"}).error().kind(),
            cli::ErrorKind::DisplayHelp);
  EXPECT_EQ(Args::parse_command_line({"dat2krv", "--help"}).error().kind(),
            cli::ErrorKind::DisplayHelp);
}

// These are standard ANSI SGR codes. Headings are bold and underlined, flags and the program name
// are bold, value names are plain, and the error label is bold red. In a tip, the offending word
// is yellow and the suggested form green, and [0m resets after each.
TEST(Styling, EachRoleHasItsEscapeSequences) {
  auto command = Args::build_command();
  const auto styled = cli::help_text(command, cli::HelpMode::Long).ansi();
  EXPECT_NE(styled.find("\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mvennastrel-tools"), std::string::npos);
  EXPECT_NE(styled.find("\x1b[1mvennastrel-tools\x1b[0m [OPTIONS] <[NAMESPACE"), std::string::npos);
  EXPECT_NE(styled.find("\x1b[1m\x1b[4mArguments:\x1b[0m\n"), std::string::npos);
  EXPECT_NE(styled.find("\x1b[1m\x1b[4mOptions:\x1b[0m\n"), std::string::npos);
  EXPECT_NE(styled.find("      \x1b[1m--profile\x1b[0m <PROFILE>\n"), std::string::npos);
  EXPECT_NE(styled.find("  \x1b[1m-h\x1b[0m, \x1b[1m--help\x1b[0m\n"), std::string::npos);
  EXPECT_NE(styled.find("- \x1b[1mboot\x1b[0m:   Phase"), std::string::npos);
  EXPECT_NE(styled.find("[default: full]"), std::string::npos);

  auto error =
      cli::error_text(Args::parse_command_line({"dat2krv", "--bogus"}).error(), command).ansi();
  EXPECT_TRUE(error.starts_with("\x1b[1m\x1b[31merror:\x1b[0m ")) << error;
  EXPECT_NE(
      error.find("to pass '\x1b[33m--bogus\x1b[0m' as a value, use '\x1b[32m-- --bogus\x1b[0m'"),
      std::string::npos)
      << error;
  EXPECT_TRUE(error.ends_with("For more information, try '\x1b[1m--help\x1b[0m'.\n")) << error;
}

// Help, summary and version texts from displayed() must contain no escape character at all.
TEST(Help, PlainFormsHoldNoEscapeCharacter) {
  for (const auto* flag : {"-h", "--help", "-V"}) {
    EXPECT_EQ(displayed({"dat2krv", flag}).find('\x1b'), std::string::npos) << flag;
  }
}

}  // namespace
