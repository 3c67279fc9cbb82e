/*
 * Decides whether output gets colour, and how many columns wide the terminal is.
 * ColorEnvironment::of snapshots the relevant environment variables and whether the stream is a
 * terminal, and use_color applies a fixed order of rules to that snapshot. The width comes from
 * the window size of standard output, then from COLUMNS, then from kFallbackTerminalWidth.
 * terminal_width_from holds that rule on plain inputs, so it can be exercised without a terminal.
 */
#include "vennastrel/diagnostic/terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace vennastrel::diagnostic {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

bool non_empty(const std::optional<std::string>& value) {
  return value && !value->empty();
}

}  // namespace

ColorEnvironment ColorEnvironment::of(std::FILE* stream) {
  ColorEnvironment environment;
  environment.no_color = variable("NO_COLOR");
  environment.clicolor_force = variable("CLICOLOR_FORCE");
  environment.force_color = variable("FORCE_COLOR");
  environment.term = variable("TERM");
  // A null stream counts as no terminal.
  environment.is_terminal = stream && ::isatty(::fileno(stream)) == 1;
  return environment;
}

bool use_color(ColorChoice choice, const ColorEnvironment& environment) {
  switch (choice) {
    case ColorChoice::Always:
      return true;
    case ColorChoice::Never:
      return false;
    case ColorChoice::Auto:
      break;
  }
  // The order matters. A non-empty NO_COLOR beats everything. Next, CLICOLOR_FORCE forces colour
  // unless it is "0", and any non-empty FORCE_COLOR forces it, even "0". TERM=dumb then turns
  // colour off, and only after all of these does being a terminal decide.
  if (non_empty(environment.no_color)) return false;
  if (non_empty(environment.clicolor_force) && *environment.clicolor_force != "0") return true;
  if (non_empty(environment.force_color)) return true;
  if (environment.term == "dumb") return false;
  return environment.is_terminal;
}

std::size_t terminal_width_from(std::size_t window_columns, const char* columns_variable) {
  // A width the terminal reports wins over COLUMNS.
  if (window_columns > 0) return window_columns;
  if (columns_variable != nullptr) {
    std::size_t columns = 0;
    const char* end = columns_variable + std::strlen(columns_variable);
    const auto [stop, error] = std::from_chars(columns_variable, end, columns);
    // The whole value must parse as a positive decimal. "60x", "", "0", a word, or a number too
    // large for size_t all fall through to the fallback.
    if (error == std::errc() && stop == end && columns > 0) return columns;
  }
  return kFallbackTerminalWidth;
}

std::size_t terminal_width() {
  winsize window{};
  // When standard output is not a terminal or the ioctl fails, 0 is passed, which defers to
  // COLUMNS.
  const bool known = ::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0;
  // getenv is read only here, at the help's rendering; the program does not change its environment
  // then.
  return terminal_width_from(known ? window.ws_col : 0,
                             std::getenv("COLUMNS"));  // NOLINT(concurrency-mt-unsafe)
}

}  // namespace vennastrel::diagnostic
