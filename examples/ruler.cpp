// ruler: what the diagnostic and fallible libraries give a program of its
// own. It measures each argument in terminal columns, shows it quoted as a
// diagnostic would, and suggests a known colour name for a mistyped one.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/similar.hpp"
#include "vennastrel/diagnostic/width.hpp"
#include "vennastrel/fallible/result.hpp"

namespace diagnostic = vennastrel::diagnostic;
namespace fallible = vennastrel::fallible;

// [colour]
const std::vector<std::string> kColours = {"red", "green", "blue", "yellow"};

// A colour by name, or the message that says why the text names none.
fallible::Result<std::string, std::string> colour_named(std::string_view text) {
  for (const std::string& colour : kColours) {
    if (colour == text) return colour;
  }
  std::string message = "no colour is named " + diagnostic::quote_shortened(text);
  if (auto tip = diagnostic::suggestion_for(text, kColours, /*case_variants=*/true)) {
    message += "; did you mean " + diagnostic::quote(*tip) + "?";
  }
  return fallible::fail(std::move(message));
}
// [colour]

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view text = argv[i];
    // [measure]
    std::printf("%s takes %zu columns\n", diagnostic::quote(text).c_str(),
                diagnostic::column_width(text));
    // [measure]
    if (auto colour = colour_named(text)) {
      std::printf("  the colour %s\n", colour->c_str());
    } else {
      std::printf("  %s\n", colour.error().c_str());
      status = 1;
    }
  }
  return status;
}
