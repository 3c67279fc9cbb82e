// Whether a text written to a stream gets its styles.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vennastrel::cli {

// A command's choice of colour for its texts (Command::color).
enum class ColorChoice { Auto, Always, Never };

// What the automatic choice looks at, for one stream.
struct ColorEnvironment {
  std::optional<std::string> no_color;        // NO_COLOR
  std::optional<std::string> clicolor_force;  // CLICOLOR_FORCE
  std::optional<std::string> force_color;     // FORCE_COLOR
  std::optional<std::string> term;            // TERM
  bool is_terminal = false;

  // The process environment and whether `stream` is a terminal.
  static ColorEnvironment of(std::FILE* stream);
};

// An explicit choice wins. Automatic: a non-empty NO_COLOR turns colour off;
// else a non-empty CLICOLOR_FORCE other than "0", or a non-empty FORCE_COLOR,
// turns it on; else TERM=dumb turns it off; else colour exactly on a terminal.
bool use_color(ColorChoice choice, const ColorEnvironment& environment);

}  // namespace vennastrel::cli
