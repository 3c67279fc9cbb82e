#include "vennastrel/tools/dat2krv_front.hpp"

#include "vennastrel/diagnostic/quote.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;
namespace fallible = vennastrel::fallible;

namespace dat2krv {
namespace {

constexpr std::string_view kPathsHelp =
    "Input DAT specs followed by the output KRV path. The last positional argument is always the "
    "output path. Use `namespace=path` for any input that needs an explicit namespace";
constexpr std::string_view kProfileHelp =
    "Archive profile to emit: pruned, full, micro, or boot. Defaults to full";
constexpr std::string_view kLandblockHelp =
    "Boot landblock when `--profile boot`. Hex (`0xA9B4`, default Tallowmere). Ignored for other "
    "profiles";

// Shared by every declaration: a value parser is immutable once made.
const cli::ValueParser& profile_parser() {
  static const auto parser = profile_values().parser();
  return parser;
}
const cli::ValueParser& landblock_parser() {
  // A number: the completions offer nothing for it.
  static const auto parser = cli::ValueParser::of<std::uint32_t>(parse_landblock_value)
                                 .with_value_hint(cli::ValueHint::Other)
                                 .pure();
  return parser;
}

// The arguments' ids, each written once for its declaration and its handle.
constexpr char kPathsId[] = "paths";
constexpr char kProfileId[] = "profile";
constexpr char kBootLandblockId[] = "boot_landblock";

// The handles the matches are read through, each with the type of its
// argument's values. Every declaration has the same arguments, so they serve
// the matches of any.
struct Handles {
  cli::ArgHandle<std::string> paths{kPathsId};
  cli::ArgHandle<ArchiveProfile> profile{kProfileId};
  cli::ArgHandle<std::uint32_t> boot_landblock{kBootLandblockId};
};
const Handles& handles() {
  static const Handles handles;
  return handles;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const cli::Enumeration<ArchiveProfile>& profile_values() {
  static const cli::Enumeration<ArchiveProfile> table{
      {"pruned", ArchiveProfile::Pruned},
      {"full", ArchiveProfile::Full},
      {"micro", ArchiveProfile::Micro},
      {"boot", ArchiveProfile::Boot,
       "Phase 5.0 obj 8 \u2014 bootstrap pack for the browser's manifest-mode resource source. "
       "See `StripperManifest::boot` for inclusion rules"},
  };
  return table;
}

const std::string& default_profile_text() {
  // Initialised once, by the first declaration of the process; concurrent
  // first callers wait for it, later ones read it without locking.
  static const std::string text = *profile_values().text_of(ArchiveProfile::Full);
  return text;
}

cli::Command Args::build_command() {
  cli::Command command("vennastrel-tools");
  command
      .arg(cli::Arg(kPathsId)
               .value_name("[NAMESPACE=]DAT ... KRV")
               .num_values(cli::at_least(2))
               .action(cli::ArgAction::Append)
               .required()
               .value_parser(cli::text_value_parser())
               .value_hint(cli::ValueHint::File)
               .help(std::string(kPathsHelp)))
      .arg(cli::Arg(kProfileId)
               .long_name("profile")
               .value_name("PROFILE")
               .default_value(default_profile_text())
               .possible_values(profile_values().possible_values())
               .value_parser(profile_parser())
               .help(std::string(kProfileHelp)))
      .arg(cli::Arg(kBootLandblockId)
               .long_name("boot-landblock")
               .value_name("BOOT_LANDBLOCK")
               .default_value("0xA9B4")
               .value_parser(landblock_parser())
               .help(std::string(kLandblockHelp)))
      .version("0.1.0")
      .about("Strips one or more Asheron's Call DAT files into a namespace-aware KRV archive")
      // Its names and profile values are matched as written, and its
      // suggestions go by similarity alone: "FULL" is not a slip for "full".
      .suggest_case_variants(false);
  command.freeze();
  return command;
}

fallible::Result<Args, cli::Error> Args::parse_command_line(
    std::span<const std::string> arguments) {
  auto command = build_command();
  auto matches = command.try_parse(arguments);
  if (!matches) return fallible::fail(std::move(matches).error());
  // An error of the matches is rendered with the usage and styling of the
  // declaration, without the parse's program name.
  return from_matches(*matches);
}

fallible::Result<Args, cli::Error> Args::parse_command_line(
    std::initializer_list<std::string_view> arguments) {
  const std::vector<std::string> owned(arguments.begin(), arguments.end());
  return parse_command_line(std::span<const std::string>(owned));
}

fallible::Result<Args, cli::Error> Args::from_matches(cli::Matches& matches) {
  const auto missing = [](std::string_view id) {
    return fallible::fail(
        cli::Error::bare(cli::ErrorKind::MissingRequiredArgument,
                         "the following required argument was not provided: " + std::string(id)));
  };
  const auto& args = handles();
  auto paths = matches.take_many(args.paths).value_or(std::vector<std::string>());
  auto profile = matches.take(args.profile);
  if (!profile) return missing(args.profile.id());
  auto boot_landblock = matches.take(args.boot_landblock);
  if (!boot_landblock) return missing(args.boot_landblock.id());
  return Args{std::move(paths), *profile, *boot_landblock};
}

fallible::Result<std::uint32_t, std::string> parse_hex_u32(std::string_view text) {
  const auto failure = [text](std::string_view reason) {
    return fallible::fail("invalid hex u32 " + diagnostic::quote(text) + ": " +
                          std::string(reason));
  };
  std::string_view digits = text;
  if (digits.size() >= 2 && (digits.starts_with("0x") || digits.starts_with("0X"))) {
    digits.remove_prefix(2);
  }
  if (digits.empty()) return failure("cannot parse integer from empty string");
  if (digits.size() == 1 && (digits[0] == '+' || digits[0] == '-')) {
    return failure("invalid digit found in string");
  }
  if (digits[0] == '+') digits.remove_prefix(1);
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = hex_digit(c);
    if (digit < 0) return failure("invalid digit found in string");
    if (value > (0xFFFFFFFFu - static_cast<std::uint32_t>(digit)) / 16u) {
      return failure("number too large to fit in target type");
    }
    value = value * 16u + static_cast<std::uint32_t>(digit);
  }
  return value;
}

fallible::Result<std::uint32_t, cli::Error> parse_landblock_value(const cli::Command&,
                                                                  const cli::Arg& arg,
                                                                  std::string_view raw) {
  return cli::parse_text_with<std::uint32_t>(arg, raw, parse_hex_u32);
}

}  // namespace dat2krv
