// The harness's own command line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace harness {

enum class ColorWhen { Auto, Always, Never };

struct Options {
  std::vector<std::string> filters;
  bool exact = false;
  std::vector<std::string> skip;
  bool list = false;
  std::size_t threads = 0;  // 0: one per processor
  bool ignored_only = false;
  bool include_ignored = false;
  ColorWhen color = ColorWhen::Auto;
  bool quiet = false;
};

cli::Command options_command();

// The options, or the parser's error (help requests included).
fallible::Result<Options, cli::Error> parse_options(cli::Command& command,
                                                    std::span<const std::string> arguments);

}  // namespace harness
