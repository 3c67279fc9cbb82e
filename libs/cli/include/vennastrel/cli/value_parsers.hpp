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

namespace cli {

// Inclusive bounds; an absent one is the type's own limit.
template <typename T>
struct Bounds {
  std::optional<T> min = std::nullopt;
  std::optional<T> max = std::nullopt;
};

namespace detail {

// "must be between 1 and 64", "must be at least 1", "must be at most 64".
std::string bounds_message(const std::string& min, const std::string& max, bool has_min,
                           bool has_max);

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

template <typename T>
std::string out_of_bounds(const Bounds<T>& bounds) {
  const T min = bounds.min.value_or(std::numeric_limits<T>::lowest());
  const T max = bounds.max.value_or(std::numeric_limits<T>::max());
  // A bound the caller left open is still stated when the type has one that
  // a user can meet; a floating-point type's own limits say nothing useful.
  const bool has_min = bounds.min || !std::is_floating_point_v<T>;
  const bool has_max = bounds.max || !std::is_floating_point_v<T>;
  return bounds_message(number_text(min), number_text(max), has_min, has_max);
}

template <typename T>
bool within(const Bounds<T>& bounds, T value) {
  return (!bounds.min || !(value < *bounds.min)) && (!bounds.max || !(*bounds.max < value));
}

// Decimal digits with an optional sign. "-" is read for unsigned types too,
// so that "-1" is out of range rather than not a number.
template <std::integral T>
fallible::Result<T, std::string> parse_integer(std::string_view text, const Bounds<T>& bounds) {
  if (text.empty()) return fallible::fail(std::string("a number is required"));
  std::string_view digits = text;
  const bool negative = digits.front() == '-';
  if (negative || digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return fallible::fail(std::string("not a whole number"));
  }
  T value{};
  if (negative && std::is_unsigned_v<T>) {
    if (digits.find_first_not_of('0') != std::string_view::npos) {
      return fallible::fail(out_of_bounds(bounds));
    }
  } else {
    // Only digits are left (and the minus sign for a signed type), so the
    // one way left to fail is a number too large for the type.
    const char* first = negative ? digits.data() - 1 : digits.data();
    const auto result = std::from_chars(first, digits.data() + digits.size(), value);
    if (result.ec != std::errc{}) return fallible::fail(out_of_bounds(bounds));
  }
  if (!within(bounds, value)) return fallible::fail(out_of_bounds(bounds));
  return value;
}

template <std::floating_point T>
fallible::Result<T, std::string> parse_floating(std::string_view text, const Bounds<T>& bounds) {
  if (text.empty()) return fallible::fail(std::string("a number is required"));
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && digits != text)) {
    return fallible::fail(std::string("not a number"));
  }
  T value{};
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    return fallible::fail(std::string("out of the range of the number type"));
  }
  if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) {
    return fallible::fail(std::string("not a number"));
  }
  // from_chars reads "inf" and "nan" too, but no bound can hold them.
  if (!std::isfinite(value)) return fallible::fail(std::string("not a finite number"));
  if (!within(bounds, value)) return fallible::fail(out_of_bounds(bounds));
  return value;
}

fallible::Result<bool, std::string> parse_boolean(std::string_view text);

}  // namespace detail

// Whole numbers of type T in decimal, within `bounds` (by default the type's range).
template <std::integral T>
requires(!std::same_as<T, bool>) ValueParser integer_parser(Bounds<T> bounds = {}) {
  return value_parser_from<T>(
      [bounds](std::string_view text) { return detail::parse_integer<T>(text, bounds); });
}

// Finite decimal or scientific numbers of type T, within `bounds`.
template <std::floating_point T>
ValueParser floating_parser(Bounds<T> bounds = {}) {
  return value_parser_from<T>(
      [bounds](std::string_view text) { return detail::parse_floating<T>(text, bounds); });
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
    });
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

}  // namespace cli
