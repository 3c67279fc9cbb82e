// What a terminal makes of text: whether it gets its colours, and how wide a line is.
#include "vennastrel/diagnostic/terminal.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace diagnostic = vennastrel::diagnostic;
using diagnostic::ColorChoice;
using diagnostic::ColorEnvironment;

namespace {

// One environment and whether the automatic choice should give colour for it.
struct ColorRow {
  std::string_view label;
  ColorEnvironment environment;
  bool expected;
};

// The arguments follow the order of the members: NO_COLOR, CLICOLOR_FORCE, FORCE_COLOR, TERM, then
// whether the stream is a terminal. An empty optional stands for an unset variable, and "" for one
// that is set but empty.
ColorEnvironment env(std::optional<std::string> no_color, std::optional<std::string> clicolor_force,
                     std::optional<std::string> force_color, std::optional<std::string> term,
                     bool terminal) {
  return ColorEnvironment{no_color, clicolor_force, force_color, term, terminal};
}

// The rows pair up the rules that compete: NO_COLOR against forcing, forcing against a dumb
// terminal, and set-but-empty against unset.
const ColorRow kColors[] = {
    {"terminal", env({}, {}, {}, "xterm", true), true},
    {"pipe", env({}, {}, {}, "xterm", false), false},
    {"NO_COLOR set", env("1", {}, {}, {}, true), false},
    {"NO_COLOR empty is ignored", env("", {}, {}, {}, true), true},
    {"NO_COLOR beats forcing", env("1", "1", "1", {}, true), false},
    {"CLICOLOR_FORCE on a pipe", env({}, "1", {}, {}, false), true},
    {"CLICOLOR_FORCE=0 forces nothing", env({}, "0", {}, {}, false), false},
    {"CLICOLOR_FORCE empty forces nothing", env({}, "", {}, {}, false), false},
    {"FORCE_COLOR on a pipe", env({}, {}, "1", {}, false), true},
    {"FORCE_COLOR=0 still forces", env({}, {}, "0", {}, false), true},
    {"FORCE_COLOR empty forces nothing", env({}, {}, "", {}, false), false},
    {"forcing beats a dumb terminal", env({}, {}, "1", "dumb", false), true},
    {"dumb terminal", env({}, {}, {}, "dumb", true), false},
};

// A reported window width, the COLUMNS value, and the width that should result.
struct WidthRow {
  std::string_view label;
  std::size_t window;
  const char* columns;  // $COLUMNS; null: unset
  std::size_t width;
};

// The rows where COLUMNS is rejected expect 80, which is the fallback the "neither" row names.
const WidthRow kWidths[] = {
    {"the terminal's columns win", 120, "60", 120},
    {"$COLUMNS without a terminal", 0, "60", 60},
    {"neither", 0, nullptr, diagnostic::kFallbackTerminalWidth},
    {"empty $COLUMNS", 0, "", 80},
    {"a word", 0, "wide", 80},
    {"zero", 0, "0", 80},
    {"a number and more", 0, "60x", 80},
    {"beyond any width", 0, "99999999999999999999999", 80},
};

}  // namespace

// The automatic choice follows the environment's rules in order; an explicit one wins.
HARNESS_TABLE(use_color, environment_rules_in_order, kColors, row) {
  // Only the automatic choice depends on the row; Always and Never ignore the environment
  // entirely.
  HARNESS_CHECK(diagnostic::use_color(ColorChoice::Auto, row.environment) == row.expected);
  HARNESS_CHECK(diagnostic::use_color(ColorChoice::Always, row.environment));
  HARNESS_CHECK(!diagnostic::use_color(ColorChoice::Never, row.environment));
}

HARNESS_TABLE(terminal_width, from_the_terminal_then_columns, kWidths, row) {
  // The window and COLUMNS are passed in directly, so no terminal or environment is needed.
  HARNESS_CHECK(diagnostic::terminal_width_from(row.window, row.columns) == row.width);
}
