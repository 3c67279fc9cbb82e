// The harness's own command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace harness {

enum class ColorWhen { Auto, Always, Never };
enum class Format { Pretty, Terse, Json, Tap };

struct Options {
  // Selection
  std::vector<std::string> filters;
  bool exact = false;
  std::vector<std::string> skip;
  bool ignored_only = false;
  bool include_ignored = false;
  // Execution
  std::size_t threads = 0;  // 0: one per processor
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  std::size_t repeat = 1;
  bool fail_fast = false;
  std::optional<double> timeout_seconds;
  // Output
  bool list = false;
  Format format = Format::Pretty;
  std::optional<std::string> junit_path;
  ColorWhen color = ColorWhen::Auto;
};

cli::Command options_command();

// The options, or the parser's error (help requests included).
fallible::Result<Options, cli::Error> parse_options(cli::Command& command,
                                                    std::span<const std::string> arguments);

}  // namespace harness
