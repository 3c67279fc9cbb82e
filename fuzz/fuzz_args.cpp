// Argument lists through the dat2krv command line, and through a declaration
// of several positionals: bytes split at NUL into elements, the first one the
// program path.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "vennastrel/diagnostic/utf8.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;

namespace {

// Written apart from the library's own stripping, so that the two check each other.
std::string without_sgr_sequences(std::string_view text) {
  // Only SGR sequences, ESC [ digits and semicolons then m, are removed; any other escape makes
  // FUZZ_REQUIRE abort, so the rendering may hold no other kind. "\x1b[1;31mX\x1b[0m" gives "X".
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == ';'))
        ++j;
      FUZZ_REQUIRE(j < text.size() && text[j] == 'm');
      // Setting i to the position of the m lets the loop's ++i step past it.
      i = j;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// The help with the program name in its usage line replaced by `name`.
std::string with_program(std::string text, std::string_view name) {
  // The marker starts with a newline, so the usage line must follow some earlier line to be found.
  const std::string marker = "\nUsage: ";
  const auto start = text.find(marker);
  FUZZ_REQUIRE(start != std::string::npos);
  const auto from = start + marker.size();
  // The program name may hold blanks; what follows it in the help's usage line does not vary.
  const auto line_end = text.find('\n', from);
  // rfind up to line_end takes the last " [OPTIONS] " on the usage line, so a program name that
  // itself holds that text is still replaced whole: "Usage: my prog [OPTIONS] <X>" with name "P"
  // gives "Usage: P [OPTIONS] <X>".
  const auto end = text.rfind(" [OPTIONS] ", line_end);
  FUZZ_REQUIRE(end != std::string::npos && end >= from);
  text.replace(from, end - from, name);
  return text;
}

// Each reference help is built once, on first use, with the program name set to "P", so help
// printed under any program path can be compared after the same replacement.
const std::string& reference_help(cli::HelpMode mode) {
  static const std::string long_help = [] {
    auto command = dat2krv::Args::build_command();
    return with_program(cli::plain_text(cli::help_text(command, cli::HelpMode::Long)), "P");
  }();
  static const std::string short_help = [] {
    auto command = dat2krv::Args::build_command();
    return with_program(cli::plain_text(cli::help_text(command, cli::HelpMode::Short)), "P");
  }();
  return mode == cli::HelpMode::Long ? long_help : short_help;
}

// The plain text must carry no escape byte and must equal the ANSI text stripped by the
// independent stripper above, and both forms must be valid UTF-8.
void check_rendering(const cli::StyledText& styled) {
  const auto plain = cli::plain_text(styled);
  FUZZ_REQUIRE(plain.find('\x1b') == std::string::npos);
  FUZZ_REQUIRE(plain == without_sgr_sequences(styled.ansi()));
  FUZZ_REQUIRE(diagnostic::utf8::is_valid(styled.ansi()));
  FUZZ_REQUIRE(diagnostic::utf8::is_valid(plain));
}

// A declaration of several positionals, `[FIRST] <SRC>... <DEST>`, which
// dat2krv's single one does not exercise.
cli::Command several_positionals() {
  // The arguments are a flag, an option taking one or two values, an optional FIRST, a required
  // SRC taking at least one value, and a required DEST.
  cli::Command command("several");
  command.arg(cli::Arg("flag").short_name(U'f').long_name("flag").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("opt").short_name(U'o').long_name("opt").num_values(cli::between(1, 2)))
      .arg(cli::Arg("first").value_name("FIRST"))
      .arg(cli::Arg("sources")
               .value_name("SRC")
               .num_values(cli::at_least(1))
               .action(cli::ArgAction::Append)
               .required())
      .arg(cli::Arg("dest").value_name("DEST").required());
  command.freeze();
  return command;
}

// Each positional's values within its range, and all of them, in declaration
// order, whole elements of the list in the order given.
void check_several_positionals(const std::vector<std::string>& elements) {
  auto command = several_positionals();
  auto matches = command.try_parse(std::span<const std::string>(elements));
  if (!matches) {
    // A failed parse only has its error rendering checked; no placement property applies.
    check_rendering(cli::error_text(matches.error(), command));
    return;
  }
  // An id with no values gives an empty vector, so absent positionals count as size zero below.
  const auto values = [&](const char* id) {
    const auto* found = matches->get_many<std::string>(id);
    return found ? *found : std::vector<std::string>();
  };
  const auto first = values("first"), sources = values("sources"), dest = values("dest");
  FUZZ_REQUIRE(first.size() <= 1 && !sources.empty() && dest.size() == 1);
  std::vector<std::string> placed = first;
  placed.insert(placed.end(), sources.begin(), sources.end());
  placed.insert(placed.end(), dest.begin(), dest.end());
  // The values must occur in the list as an ordered subsequence of whole elements; next starts at
  // 1 to skip the program path. For instance {a, b, c} is found at 1, 3 and 4 in {P, a, -f, b, c}.
  std::size_t next = 1;
  for (const auto& value : placed) {
    while (next < elements.size() && elements[next] != value) ++next;
    FUZZ_REQUIRE(next < elements.size());
    ++next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto elements = elements_of(data, size);

  check_several_positionals(elements);

  auto first = dat2krv::Args::parse_command_line(std::span<const std::string>(elements));
  // Parsing the same list twice must give the same outcome field by field, which checks that
  // parsing holds no state between calls.
  auto second = dat2krv::Args::parse_command_line(std::span<const std::string>(elements));
  FUZZ_REQUIRE(first.has_value() == second.has_value());

  if (first) {
    FUZZ_REQUIRE(first->paths == second->paths);
    FUZZ_REQUIRE(first->profile == second->profile);
    FUZZ_REQUIRE(first->boot_landblock == second->boot_landblock);
    FUZZ_REQUIRE(first->paths.size() >= 2);
    for (const auto& path : first->paths) FUZZ_REQUIRE(diagnostic::utf8::is_valid(path));
    // into_options consumes first, so the count check below reads second's paths, which are equal
    // to first's.
    auto options = std::move(*first).into_options();
    FUZZ_REQUIRE(options.has_value());
    // Every path but one becomes an input, so with at least two paths there is always at least one
    // input.
    FUZZ_REQUIRE(options->inputs.size() + 1 == second->paths.size());
    return 0;
  }

  const auto& error = first.error();
  FUZZ_REQUIRE(error.kind() == second.error().kind());
  // The static command is built once and reused for every input's rendering.
  static const auto front = dat2krv::Args::build_command();
  const auto styled = cli::error_text(error, front);
  // Rendering the same error twice must give the same styled text.
  FUZZ_REQUIRE(styled == cli::error_text(second.error(), front));
  check_rendering(styled);
  const auto plain = cli::plain_text(styled);
  switch (error.kind()) {
    case cli::ErrorKind::DisplayVersion:
      FUZZ_REQUIRE(plain == "vennastrel-tools 0.1.0\n");
      break;
    case cli::ErrorKind::DisplayHelp:
      // The help must match one of the two reference forms once its program name is replaced,
      // since the line may ask for either.
      FUZZ_REQUIRE(with_program(plain, "P") == reference_help(cli::HelpMode::Long) ||
                   with_program(plain, "P") == reference_help(cli::HelpMode::Short));
      break;
    default:
      // Every other error must render with the error prefix and end with the pointer to --help.
      FUZZ_REQUIRE(plain.starts_with("error: "));
      FUZZ_REQUIRE(plain.ends_with("\n\nFor more information, try '--help'.\n"));
      break;
  }
  return 0;
}
