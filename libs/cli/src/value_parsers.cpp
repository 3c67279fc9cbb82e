/*
 * Provides the message texts that numeric value parsers give: limits with their units, a
 * non-number, and a value outside the type. It also has a test on the text of a number telling
 * whether its absolute value is at least one, which lets a caller separate too-large values from
 * too-small ones. Beside these are the boolean parser, accepting eight exact spellings, and the
 * stock boolean and path parsers. Both stock parsers are marked pure, so a default given for them
 * is checked when the declaration is checked.
 */
#include "vennastrel/cli/value_parsers.hpp"

#include <algorithm>
#include <array>

namespace vennastrel::cli {
namespace detail {

namespace {

std::string amount(const std::string& number, const Unit& unit) {
  // Only the exact text "1" takes the singular, so "1.0" uses the plural. With an empty noun the
  // number stands alone; for example, minimum "5" with "seconds" reads "the minimum is 5 seconds".
  const std::string& noun = number == "1" ? unit.one : unit.many;
  return noun.empty() ? number : number + " " + noun;
}

}  // namespace

std::string below_minimum(const std::string& minimum, const Unit& unit) {
  return "too small; the minimum is " + amount(minimum, unit);
}

std::string above_maximum(const std::string& maximum, const Unit& unit) {
  return "too large; the maximum is " + amount(maximum, unit);
}

std::string not_a_number(bool whole, const Unit& unit) {
  std::string message = whole ? "expected a whole number" : "expected a number";
  if (!unit.quantity.empty()) message.append(" of ").append(unit.quantity);
  return message;
}

std::string beyond_the_type() {
  return "out of the range of the number type";
}

// The sign is ignored. Examples: "0.005e3" has magnitude -2 + 3 = 1, so it is true; "123e-5" has 3
// - 5 = -2, so it is false.
bool beyond_range_is_huge(std::string_view number) {
  if (number.starts_with('-')) number.remove_prefix(1);
  const auto e = number.find_first_of("eE");
  const auto mantissa = number.substr(0, e);
  const auto point = mantissa.find('.');
  const auto whole = mantissa.substr(0, point);
  const auto fraction =
      point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  // The power of ten of the first significant digit, plus one: the digits of
  // the whole part, or minus the zeros that open the fraction.
  long long magnitude = 0;
  const auto leading_whole = whole.find_first_not_of('0');
  const auto leading_fraction = fraction.find_first_not_of('0');
  if (leading_whole != std::string_view::npos) {
    magnitude = static_cast<long long>(whole.size() - leading_whole);
  } else if (leading_fraction != std::string_view::npos) {
    magnitude = -static_cast<long long>(leading_fraction);
  } else {
    return false;  // zero, never beyond a range
  }
  if (e != std::string_view::npos) {
    auto exponent = number.substr(e + 1);
    const bool negative = exponent.starts_with('-');
    if (negative || exponent.starts_with('+')) exponent.remove_prefix(1);
    // Beyond any text's digit count, the exponent alone decides; saturating
    // keeps the sum from overflowing.
    constexpr long long kSaturated = 1'000'000'000'000'000LL;
    long long value = 0;
    for (const char c : exponent) {
      // Reading stops at the first non-digit of the exponent.
      if (c < '0' || c > '9') break;
      value = std::min(value * 10 + (c - '0'), kSaturated);
    }
    magnitude += negative ? -value : value;
  }
  // A positive magnitude means the first significant digit lies at or above the ones place, so the
  // absolute value is at least 1.
  return magnitude > 0;
}

fallible::Result<bool, std::string> parse_boolean(std::string_view text) {
  struct Spelling {
    std::string_view text;
    bool value;
  };
  // Matching is exact and case-sensitive, so "TRUE" or " yes" fails.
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
  return fallible::fail(std::string("expected one of true, false, yes, no, on, off, 1 or 0"));
}

}  // namespace detail

ValueParser boolean_parser() {
  // Marked pure, a default value is tried when the declaration is checked rather than at each
  // parse.
  return value_parser_from<bool>(detail::parse_boolean).pure();
}

ValueParser path_parser() {
  return ValueParser::of<std::filesystem::path>(
             [](const Command&, const Arg&,
                std::string_view raw) -> fallible::Result<std::filesystem::path, Error> {
               // Any raw text is accepted as a path; nothing about the file system is looked at.
               return std::filesystem::path(raw);
             })
      .with_value_hint(ValueHint::File)
      .pure();
}

}  // namespace vennastrel::cli
