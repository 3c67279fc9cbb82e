// What a terminal that text goes to makes of it: whether the text gets its
// colours, and how many columns a line has.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace vennastrel::diagnostic {

// Whether text gets its colours: as its stream and environment say, or always, or never.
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

// The columns of the terminal that standard output goes to, or else the
// number in $COLUMNS, or else kFallbackTerminalWidth.
std::size_t terminal_width();
inline constexpr std::size_t kFallbackTerminalWidth = 80;
// The same choice from a terminal's columns (0: no terminal) and the value of
// $COLUMNS (null: unset).
std::size_t terminal_width_from(std::size_t window_columns, const char* columns_variable);

}  // namespace vennastrel::diagnostic
