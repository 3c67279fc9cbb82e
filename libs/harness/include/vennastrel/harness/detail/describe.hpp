// How a check shows a value it compared: the diagnostic form where the type
// has one, else operator<<, else a placeholder that gives the size.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "vennastrel/diagnostic/form.hpp"

namespace vennastrel::harness::detail {

template <typename T>
concept CharacterType = std::same_as<T, char> || std::same_as<T, signed char> ||
    std::same_as<T, unsigned char> || std::same_as<T, char8_t> || std::same_as<T, char16_t> ||
    std::same_as<T, char32_t> || std::same_as<T, wchar_t>;

template <typename T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};

template <typename T>
concept Optional = requires {
  typename T::value_type;
}
&&std::same_as<T, std::optional<typename T::value_type>>;

template <typename T>
concept Sequence = requires(const T& value) {
  std::begin(value);
  std::end(value);
};

std::string describe_floating(double value);
std::string describe_floating(long double value);
// A character as 'c' with its code; a narrow one is a byte, which may stand
// outside UTF-8 on its own.
std::string describe_character(char32_t value, bool byte);
std::string describe_pointer(const void* pointer);
std::string placeholder(std::size_t size);

template <typename T>
std::string describe(const T& value);

template <typename T>
std::string describe_sequence(const T& values) {
  std::string out = "{";
  bool first = true;
  for (const auto& value : values) {
    if (!first) out += ", ";
    first = false;
    out += describe(value);
  }
  return out + "}";
}

// Only the exact types the diagnostic forms are written for: through a
// conversion, a character, a pointer or an enumeration would be shown as
// `true` by the form of bool.
template <typename T>
std::string describe(const T& value) {
  if constexpr (diagnostic::HasOwnForm<T>) {
    return diagnostic::form(value);
  } else if constexpr (std::same_as<T, bool>) {
    return diagnostic::form(value);
  } else if constexpr (CharacterType<T>) {
    if constexpr (sizeof(T) == 1) {
      return describe_character(static_cast<unsigned char>(value), true);
    } else {
      return describe_character(static_cast<char32_t>(value), false);
    }
  } else if constexpr (std::integral<T>) {
    return std::to_string(value);
  } else if constexpr (std::floating_point<T>) {
    if constexpr (std::same_as<T, long double>) {
      return describe_floating(value);
    } else {
      return describe_floating(static_cast<double>(value));
    }
  } else if constexpr (std::same_as<T, std::nullptr_t>) {
    return "nullptr";
  } else if constexpr (std::same_as<T, std::filesystem::path>) {
    return diagnostic::form(value);
  } else if constexpr (std::convertible_to<const T&, std::string_view>) {
    return diagnostic::form(std::string_view(value));
  } else if constexpr (std::is_pointer_v<T>) {
    return describe_pointer(static_cast<const void*>(value));
  } else if constexpr (std::is_enum_v<T> && !Streamable<T>) {
    return describe(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (Optional<T>) {
    return value ? "Some(" + describe(*value) + ")" : std::string("None");
  } else if constexpr (Streamable<T>) {
    std::ostringstream out;
    out << value;
    return std::move(out).str();
  } else if constexpr (Sequence<T>) {
    return describe_sequence(value);
  } else {
    return placeholder(sizeof(T));
  }
}

}  // namespace vennastrel::harness::detail
