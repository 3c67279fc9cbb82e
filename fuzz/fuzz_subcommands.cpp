// Argument lists through a declaration of two levels of subcommands with
// short letters that cluster and global options: bytes split at NUL into
// elements, the first one the program path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "vennastrel/cli/cli.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;

namespace {

// Builds a declaration with two global options at the top, a "remote" command that needs one of
// its own subcommands, and a "commit" command with its own version and a required -m.
cli::Command declaration() {
  using cli::Arg;
  using cli::ArgAction;
  cli::Command remote("remote");
  remote.subcommand_required()
      .arg(Arg("porcelain").short_name(U'p').action(ArgAction::SetTrue))
      .subcommand(
          cli::Command("add")
              .arg(Arg("fetch").short_name(U'f').long_name("fetch").action(ArgAction::SetTrue))
              .arg(Arg("track").short_name(U't').action(ArgAction::Append))
              .arg(Arg("name").required())
              .arg(Arg("url").required()))
      .subcommand(cli::Command("remove").arg(Arg("name").required()));
  cli::Command tool("tool");
  tool.version("1.0")
      .arg(Arg("verbose").short_name(U'v').long_name("verbose").action(ArgAction::SetTrue).global())
      .arg(Arg("config").short_name(U'c').action(ArgAction::Append).global())
      .subcommand(std::move(remote))
      .subcommand(cli::Command("commit")
                      .version("2.0")
                      .arg(Arg("all").short_name(U'a').action(ArgAction::SetTrue))
                      .arg(Arg("message").short_name(U'm').required())
                      .arg(Arg("paths").action(ArgAction::Append)));
  tool.freeze();
  return tool;
}

const cli::Command& tool() {
  // Built on the first call only, so every run parses against the same frozen declaration.
  static const cli::Command command = declaration();
  return command;
}

// The globals' values are the top command's: no matches below hold them.
void check_levels(const cli::Matches& top) {
  // "verbose" is a SetTrue flag, and the check expects the top matches to hold it whether or not
  // the line gave -v.
  FUZZ_REQUIRE(top.contains("verbose"));
  const cli::Command* command = &tool();
  const cli::Matches* matches = &top;
  std::string path = top.program_name();
  // Descends one level for each subcommand name in the matches, and stops at the first level that
  // names none.
  while (!matches->subcommand_name().empty()) {
    command = command->find_subcommand(matches->subcommand_name());
    FUZZ_REQUIRE(command != nullptr);  // a declared path
    FUZZ_REQUIRE(!command->is_help_subcommand());
    matches = matches->subcommand_matches();
    FUZZ_REQUIRE(matches != nullptr);
    path += " " + command->name();
    // Each level's program name is its parent's plus its own name: with elements "x", "remote",
    // "add", the levels read "x", "x remote" and "x remote add".
    FUZZ_REQUIRE(matches->program_name() == path);
    FUZZ_REQUIRE(!matches->contains("verbose") && !matches->contains("config"));
    for (const auto& arg : command->args()) {
      // Inherited copies of the globals are skipped, since their values live only in the top
      // matches.
      if (arg.is_required() && !arg.is_inherited_global())
        FUZZ_REQUIRE(matches->contains(arg.id()));
    }
  }
  FUZZ_REQUIRE(matches->subcommand_matches() == nullptr);
  // A command that requires a subcommand never ends a path.
  FUZZ_REQUIRE(!command->is_subcommand_required());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto elements = elements_of(data, size);
  // Parsing the same elements twice checks that the outcome depends on the input alone.
  auto first = tool().try_parse(std::span<const std::string>(elements));
  auto second = tool().try_parse(std::span<const std::string>(elements));
  FUZZ_REQUIRE(first.has_value() == second.has_value());
  if (first) {
    check_levels(*first);
    // The copy must pass the same level checks as the original.
    const cli::Matches copy = *first;  // copies deeply
    check_levels(copy);
    return 0;
  }
  const auto styled = cli::error_text(first.error(), tool());
  FUZZ_REQUIRE(styled == cli::error_text(second.error(), tool()));
  const auto plain = cli::plain_text(styled);
  // Input bytes are arbitrary, yet both the styled text and its plain form must be valid UTF-8.
  FUZZ_REQUIRE(diagnostic::utf8::is_valid(styled.ansi()));
  FUZZ_REQUIRE(diagnostic::utf8::is_valid(plain));
  switch (first.error().kind()) {
    case cli::ErrorKind::DisplayHelp:
      FUZZ_REQUIRE(plain.find("Usage: ") != std::string::npos);
      break;
    case cli::ErrorKind::DisplayVersion:
      // The two declared versions are "1.0" and "2.0", so the ".0" ending holds whichever level
      // answered.
      FUZZ_REQUIRE(plain.starts_with("tool") && plain.ends_with(".0\n"));
      break;
    case cli::ErrorKind::InvalidValue:
    // Value errors are checked only for the "error: " prefix, not for the usage and footer lines
    // below.
    case cli::ErrorKind::ValueValidation:
      FUZZ_REQUIRE(plain.starts_with("error: "));
      break;
    default:
      // The usage line of the command where the parse stopped, after the program's name.
      FUZZ_REQUIRE(plain.starts_with("error: "));
      FUZZ_REQUIRE(plain.find("\n\nUsage: ") != std::string::npos);
      FUZZ_REQUIRE(plain.ends_with("\n\nFor more information, try '--help'.\n"));
      break;
  }
  return 0;
}
