#include "vennastrel/cli/value_parsers.hpp"

#include <array>

namespace cli {
namespace detail {

std::string bounds_message(const std::string& min, const std::string& max, bool has_min,
                           bool has_max) {
  if (has_min && has_max) return "must be between " + min + " and " + max;
  if (has_min) return "must be at least " + min;
  return "must be at most " + max;
}

fallible::Result<bool, std::string> parse_boolean(std::string_view text) {
  struct Spelling {
    std::string_view text;
    bool value;
  };
  static constexpr std::array<Spelling, 8> kSpellings{{{"true", true},
                                                       {"false", false},
                                                       {"yes", true},
                                                       {"no", false},
                                                       {"on", true},
                                                       {"off", false},
                                                       {"1", true},
                                                       {"0", false}}};
  for (const auto& spelling : kSpellings) {
    if (spelling.text == text) return spelling.value;
  }
  return fallible::fail(std::string("must be one of true, false, yes, no, on, off, 1 or 0"));
}

}  // namespace detail

ValueParser boolean_parser() {
  return value_parser_from<bool>(detail::parse_boolean);
}

ValueParser path_parser() {
  return ValueParser::of<std::filesystem::path>(
             [](const Command&, const Arg&,
                std::string_view raw) -> fallible::Result<std::filesystem::path, Error> {
               return std::filesystem::path(raw);
             })
      .with_value_hint(ValueHint::File);
}

}  // namespace cli
