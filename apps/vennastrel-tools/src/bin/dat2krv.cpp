// The dat2krv front end's self-tests and their registry.
#include "self_tests.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/check.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;
namespace harness = vennastrel::harness;

namespace tests {

using dat2krv::ArchiveProfile;
using dat2krv::Args;
using harness::check_eq;
using harness::check_path_eq;
using harness::require;

using Namespace = std::optional<std::string>;

// The plain long help, searched for phrases.
struct HelpText {
  // The long help with its styling removed by cli::plain_text, so that phrases match as written.
  std::string text;
  // A byte search that is case-sensitive, matching anywhere in the text, not only at a line start.
  bool contains(std::string_view phrase) const { return text.find(phrase) != std::string::npos; }
};

// With no --profile, the declared default text of Full parses back to Full. A lone input has no
// "=", so it keeps no namespace.
HARNESS_CASE(args_default_profile_is_full) {
  auto args = require(Args::parse_command_line({"dat2krv", "portal.dat", "portal.krv"}),
                      "default args should parse");
  auto options = require(std::move(args).into_options(), "args should convert into options");
  check_eq(options.profile, ArchiveProfile::Full);
  check_eq(options.inputs.size(), std::size_t{1});
  check_path_eq(options.inputs[0].path, "portal.dat");
  check_eq(options.inputs[0].namespace_, Namespace());
  check_path_eq(options.output, "portal.krv");
}

// Each spec splits at its first "=": "eor/portal=client_portal.dat" gives the namespace
// "eor/portal" and the path client_portal.dat.
HARNESS_CASE(args_parse_multiple_inputs_with_explicit_namespaces) {
  auto args = require(
      Args::parse_command_line({"dat2krv", "eor/portal=client_portal.dat",
                                "eor/cell=client_cell_1.dat", "bundle.krv", "--profile", "full"}),
      "multi-input args should parse");
  auto options = require(std::move(args).into_options(), "args should convert into options");
  check_eq(options.profile, ArchiveProfile::Full);
  check_eq(options.inputs.size(), std::size_t{2});
  check_eq(options.inputs[0].namespace_, Namespace("eor/portal"));
  check_eq(options.inputs[1].namespace_, Namespace("eor/cell"));
  check_path_eq(options.output, "bundle.krv");
}

// The last positional is taken whole by into_options, so "derived=test.krv" stays the output path
// even though it has text on both sides of "=".
HARNESS_CASE(output_path_is_not_parsed_as_namespaced_input) {
  auto args = require(Args::parse_command_line({"dat2krv", "portal.dat", "derived=test.krv"}),
                      "args should parse");
  auto options = require(std::move(args).into_options(), "args should convert into options");
  check_eq(options.inputs.size(), std::size_t{1});
  check_path_eq(options.inputs[0].path, "portal.dat");
  check_path_eq(options.output, "derived=test.krv");
}

// This reads the help of a fresh declaration without parsing anything. The help's text comes from
// kPathsHelp, and its profile list from profile_values, shown as "- name" lines.
HARNESS_CASE(cli_help_describes_positional_io) {
  auto command = Args::build_command();
  const HelpText help{cli::plain_text(cli::help_text(command, cli::HelpMode::Long))};
  HARNESS_ASSERT(help.contains("The last positional argument is always the output path"));
  HARNESS_ASSERT(help.contains("namespace=path"));
  HARNESS_ASSERT_MSG(help.contains("- pruned"),
                     "help should list `pruned` as a possible profile value, got:\n" + help.text);
  HARNESS_ASSERT(help.contains("- full"));
  HARNESS_ASSERT(help.contains("- micro"));
  HARNESS_ASSERT(help.contains("- boot"));
}

// Sorted by name, so that the cases start in this order.
constexpr std::array kRegistry{
    HARNESS_ENTRY(tests, args_default_profile_is_full),
    HARNESS_ENTRY(tests, args_parse_multiple_inputs_with_explicit_namespaces),
    HARNESS_ENTRY(tests, cli_help_describes_positional_io),
    HARNESS_ENTRY(tests, output_path_is_not_parsed_as_namespaced_input),
};
// Checked at compile time: a case added out of name order stops the build.
static_assert(harness::is_sorted_by_name(kRegistry));

// The span views a static array, so it stays valid for the whole run.
std::span<const harness::CaseDescriptor> registry() {
  return kRegistry;
}

}  // namespace tests
