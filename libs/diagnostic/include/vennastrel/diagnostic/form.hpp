// The one-line diagnostic form of values: what a failed check or an
// unexpected error prints. Types of their own take part by providing
// `std::string diagnostic_form(const T&)` beside them, found by lookup.
#pragma once

#include <concepts>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "vennastrel/diagnostic/quote.hpp"

namespace vennastrel::diagnostic {

template <typename T>
concept HasOwnForm = requires(const T& value) {
  { diagnostic_form(value) } -> std::convertible_to<std::string>;
};

inline std::string form(std::string_view text) {
  return diagnostic::quote(text);
}
inline std::string form(const std::string& text) {
  return diagnostic::quote(std::string_view(text));
}
inline std::string form(const char* text) {
  return diagnostic::quote(std::string_view(text));
}
inline std::string form(const std::filesystem::path& path) {
  return diagnostic::quote_path(path);
}
inline std::string form(bool value) {
  return value ? "true" : "false";
}

template <typename T>
requires std::integral<T> &&(!std::same_as<T, bool>)&&(!std::same_as<T, char>)std::string
    form(T value) {
  return std::to_string(value);
}

template <HasOwnForm T>
std::string form(const T& value) {
  return diagnostic_form(value);
}

template <typename T>
std::string form(const std::optional<T>& value) {
  if (!value) return "None";
  return "Some(" + form(*value) + ")";
}

// Name(field, field, ...): a variant whose fields are unnamed.
std::string tuple_form(std::string_view name, std::initializer_list<std::string> fields);

struct NamedField {
  std::string_view name;
  std::string form;
};

// Name { name: field, name: field }: a variant whose fields are named.
std::string record_form(std::string_view name, std::initializer_list<NamedField> fields);

}  // namespace vennastrel::diagnostic
