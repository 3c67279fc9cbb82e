// Stock value parsers: numbers with bounds, booleans, paths and enumerations,
// so that a declaration names the type it wants instead of writing a parser.
#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "vennastrel/cli/arg.hpp"
#include "vennastrel/fallible/result.hpp"

namespace vennastrel::cli {

// What a number counts, for the messages about it: "the maximum is 1024 threads".
struct Unit {
  std::string one = {};   // after the number 1: "thread"
  std::string many = {};  // after any other number: "threads"; both empty: the bare number
  // What a text that is no number should have been: "seconds" makes
  // "expected a number of seconds"; empty: "expected a number".
  std::string quantity = {};
};

// Inclusive bounds; an absent one is the type's own limit.
template <typename T>
struct Bounds {
  std::optional<T> min = std::nullopt;
  std::optional<T> max = std::nullopt;
  Unit unit = {};
};

namespace detail {

// "too small; the minimum is 1 thread", "too large; the maximum is 64",
// "expected a whole number", "expected a number of seconds".
std::string below_minimum(const std::string& minimum, const Unit& unit);
std::string above_maximum(const std::string& maximum, const Unit& unit);
std::string not_a_number(bool whole, const Unit& unit);
// The one message for a value no finite number of the type can hold.
std::string beyond_the_type();

// Whether a decimal number that from_chars found beyond the range of its type
// (the sign aside) is huge rather than tiny.
bool beyond_range_is_huge(std::string_view number);

template <typename T>
std::string number_text(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
  } else {
    return std::to_string(value);
  }
}

// A closed end of the range: the caller's bound, or for whole numbers the
// type's own limit, which a user can meet. A floating-point type's limits
// say nothing useful, so it has none.
template <typename T>
std::optional<T> least(const Bounds<T>& bounds) {
  if (bounds.min || std::is_floating_point_v<T>) return bounds.min;
  return std::numeric_limits<T>::lowest();
}
template <typename T>
std::optional<T> greatest(const Bounds<T>& bounds) {
  if (bounds.max || std::is_floating_point_v<T>) return bounds.max;
  return std::numeric_limits<T>::max();
}

// Below the least value (negative = true) or above the greatest.
template <typename T>
std::string out_of_bounds(const Bounds<T>& bounds, bool negative) {
  const auto end = negative ? least(bounds) : greatest(bounds);
  if (!end) return beyond_the_type();
  const auto text = number_text(*end);
  return negative ? below_minimum(text, bounds.unit) : above_maximum(text, bounds.unit);
}

template <typename T>
fallible::Result<T, std::string> within(const Bounds<T>& bounds, T value) {
  if (bounds.min && value < *bounds.min) return fallible::fail(out_of_bounds(bounds, true));
  if (bounds.max && *bounds.max < value) return fallible::fail(out_of_bounds(bounds, false));
  if constexpr (std::is_floating_point_v<T>) {
    // An infinity that no bound stopped.
    if (std::isinf(value)) return fallible::fail(beyond_the_type());
  }
  return value;
}

// Decimal digits with an optional sign. "-" is read for unsigned types too,
// so that "-1" is out of range rather than not a number.
template <std::integral T>
fallible::Result<T, std::string> parse_integer(std::string_view text, const Bounds<T>& bounds) {
  std::string_view digits = text;
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return fallible::fail(not_a_number(true, bounds.unit));
  }
  T value{};
  if (negative && std::is_unsigned_v<T>) {
    if (digits.find_first_not_of('0') != std::string_view::npos) {
      return fallible::fail(out_of_bounds(bounds, true));
    }
  } else {
    // Only digits are left (and the minus sign for a signed type), so the
    // one way left to fail is a number too far from zero for the type.
    const char* first = negative ? digits.data() - 1 : digits.data();
    const auto result = std::from_chars(first, digits.data() + digits.size(), value);
    if (result.ec != std::errc{}) return fallible::fail(out_of_bounds(bounds, negative));
  }
  return within(bounds, value);
}

template <std::floating_point T>
fallible::Result<T, std::string> parse_floating(std::string_view text, const Bounds<T>& bounds) {
  // from_chars reads no plus sign; one is allowed here, and no sign after it.
  std::string_view number = text;
  if (number.starts_with('+')) number.remove_prefix(1);
  const auto no_number = [&] { return fallible::fail(not_a_number(false, bounds.unit)); };
  if (number.empty() || number.front() == '+' || (number.front() == '-' && number != text)) {
    return no_number();
  }
  T value{};
  const auto end = number.data() + number.size();
  const auto result = std::from_chars(number.data(), end, value);
  if (result.ptr != end) return no_number();
  if (result.ec == std::errc::result_out_of_range) {
    // A huge number stands for an infinity, which only a bound names well;
    // a tiny one for a zero, which the bounds judge as any other number.
    const T magnitude = beyond_range_is_huge(number) ? std::numeric_limits<T>::infinity() : T{0};
    value = number.starts_with('-') ? -magnitude : magnitude;
  } else if (result.ec != std::errc{}) {
    return no_number();
  }
  if (std::isnan(value)) return no_number();
  return within(bounds, value);
}

fallible::Result<bool, std::string> parse_boolean(std::string_view text);

}  // namespace detail

// The number that integer_parser reads, or the message it gives: for a value
// parser of one's own whose text holds numbers ("K/N", "WIDTHxHEIGHT").
using detail::parse_integer;

// Whole numbers of type T in decimal, within `bounds` (by default the type's range).
// The messages name the end a value is beyond, in the bounds' unit. Its
// value hint is Other: no shell has a number to offer.
template <std::integral T>
requires(!std::same_as<T, bool>) ValueParser integer_parser(Bounds<T> bounds = {}) {
  return value_parser_from<T>(
             [bounds](std::string_view text) { return detail::parse_integer<T>(text, bounds); })
      .with_value_hint(ValueHint::Other)
      .pure();
}

// Finite decimal or scientific numbers of type T, within `bounds`; "inf" and
// numbers too large for T are beyond the maximum, when there is one. Its value hint is Other.
template <std::floating_point T>
ValueParser floating_parser(Bounds<T> bounds = {}) {
  return value_parser_from<T>(
             [bounds](std::string_view text) { return detail::parse_floating<T>(text, bounds); })
      .with_value_hint(ValueHint::Other)
      .pure();
}

// "true", "false", "yes", "no", "on", "off", "1" or "0".
ValueParser boolean_parser();

// A file-system path, taken byte for byte: file names need not be valid UTF-8.
// Its value hint is File.
ValueParser path_parser();

// One possible value of an enumeration: the text a user gives, the value it
// stands for, and its help in the list of possible values.
template <typename T>
struct EnumValue {
  std::string text;
  T value;
  std::string help = {};
  bool hidden = false;
};

// An enumeration declared once as a table: the possible values, their help
// and the typed values come from the same rows.
template <typename T>
class Enumeration {
 public:
  Enumeration(std::initializer_list<EnumValue<T>> rows) : rows_(rows) {}
  explicit Enumeration(std::vector<EnumValue<T>> rows) : rows_(std::move(rows)) {}

  const std::vector<EnumValue<T>>& rows() const { return rows_; }

  std::vector<PossibleValue> possible_values() const {
    std::vector<PossibleValue> values;
    values.reserve(rows_.size());
    for (const auto& row : rows_) values.push_back({row.text, row.help, row.hidden});
    return values;
  }

  // Matches the value against the argument's possible values, as the parser
  // of plain possible values does, and gives the row's value.
  ValueParser parser() const {
    return ValueParser::of<T>([rows = rows_](const Command&, const Arg& arg,
                                             std::string_view raw) -> fallible::Result<T, Error> {
             auto index = match_possible_value(arg, raw);
             if (!index) return fallible::fail(std::move(index).error());
             const auto& text = arg.possible_values()[*index].text;
             for (const auto& row : rows) {
               if (row.text == text) return row.value;
             }
             // The argument names possible values that the table lacks.
             return fallible::fail(Error::invalid_value(display_form(arg), std::string(raw), {}));
           })
        .pure();
  }

  // The text of a value, for a default given as the value itself.
  std::optional<std::string> text_of(const T& value) const {
    for (const auto& row : rows_) {
      if (row.value == value) return row.text;
    }
    return std::nullopt;
  }

 private:
  std::vector<EnumValue<T>> rows_;
};

}  // namespace vennastrel::cli
