// The dat2krv command line: its declaration, its parse into Args, and the
// conversion of Args into the options record for the stripping engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/value_parsers.hpp"
#include "vennastrel/fallible/result.hpp"
#include "vennastrel/tools/dat2krv.hpp"
#include "vennastrel/tools/error.hpp"

namespace dat2krv {

using vennastrel::ArchiveProfile;
using vennastrel::Dat2KrvOptions;
using vennastrel::DatInputSpec;
using vennastrel::ToolError;

// The possible values of --profile with their help and profiles, in the order
// they are matched and shown.
const vennastrel::cli::Enumeration<ArchiveProfile>& profile_values();

// The parsed command line.
struct Args {
  std::vector<std::string> paths;  // every positional, the output path last
  ArchiveProfile profile = ArchiveProfile::Full;
  std::uint32_t boot_landblock = 0xA9B4;

  // A fresh, independent declaration of the command line, frozen.
  static vennastrel::cli::Command build_command();

  // The first element is the program path. Help and version requests come
  // back as the parser's display outcomes.
  static vennastrel::fallible::Result<Args, vennastrel::cli::Error> parse_command_line(
      std::span<const std::string> arguments);
  static vennastrel::fallible::Result<Args, vennastrel::cli::Error> parse_command_line(
      std::initializer_list<std::string_view> arguments);

  // Moves the three values out of the matches.
  static vennastrel::fallible::Result<Args, vennastrel::cli::Error> from_matches(
      vennastrel::cli::Matches& matches);

  // The last positional is the output path, taken whole; every earlier one
  // is an input spec.
  vennastrel::fallible::Result<Dat2KrvOptions, ToolError> into_options() &&;
};

// One input spec: `namespace=path`, or a plain path.
struct InputArg {
  std::filesystem::path path;
  std::optional<std::string> namespace_;  // present only with text on both sides of the first "="

  static vennastrel::fallible::Result<InputArg, std::string> from_str(std::string_view text);
  DatInputSpec into_spec() && { return {std::move(path), std::move(namespace_)}; }
};

// A hexadecimal unsigned 32-bit number, "0x" or "0X" prefix optional; on
// failure a message quoting the whole text.
vennastrel::fallible::Result<std::uint32_t, std::string> parse_hex_u32(std::string_view text);

// The value parser of --boot-landblock.
vennastrel::fallible::Result<std::uint32_t, vennastrel::cli::Error> parse_landblock_value(
    const vennastrel::cli::Command& command, const vennastrel::cli::Arg& arg, std::string_view raw);

// The default of --profile: the value text of Full, computed once per process.
const std::string& default_profile_text();

// What a program built on the front end does with a command line that parsed
// and converted: the stripping engine's run. Returns the exit status.
using Engine = std::function<int(Dat2KrvOptions options, const vennastrel::cli::Output& output)>;

// A whole program's entry: parses the arguments (program path first), converts
// them and hands the options record to `engine`. Help and version texts go to
// standard output with status 0, command-line errors to standard error with
// status 2, and output that cannot be written is reported with status 1.
int run_front_end(std::span<const std::string> arguments, const Engine& engine,
                  const vennastrel::cli::Output& output = vennastrel::cli::Output::process());
int run_front_end(int argc, const char* const* argv, const Engine& engine,
                  const vennastrel::cli::Output& output = vennastrel::cli::Output::process());

}  // namespace dat2krv
