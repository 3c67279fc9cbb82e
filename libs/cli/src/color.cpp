/*
 * Decides whether output gets ANSI colour. ColorEnvironment::of reads the colour variables and
 * checks whether the stream is a terminal, and use_color weighs these against the user's choice.
 */
#include "vennastrel/cli/color.hpp"

#include <unistd.h>

#include <cstdlib>

namespace vennastrel::cli {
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
  // Under Auto, the order decides: a non-empty NO_COLOR beats every forcing variable,
  // CLICOLOR_FORCE forces colour unless it is "0", and any non-empty FORCE_COLOR forces it. After
  // those, TERM=dumb turns colour off, and otherwise only a terminal gets colour.
  if (non_empty(environment.no_color)) return false;
  if (non_empty(environment.clicolor_force) && *environment.clicolor_force != "0") return true;
  if (non_empty(environment.force_color)) return true;
  if (environment.term == "dumb") return false;
  return environment.is_terminal;
}

}  // namespace vennastrel::cli
