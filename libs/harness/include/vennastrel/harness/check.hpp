// Checks that stop a case with a message when they fail.
#pragma once

#include <cstdint>
#include <filesystem>
#if !__has_builtin(__builtin_COLUMN)
#include <source_location>
#endif
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vennastrel/diagnostic/form.hpp"

namespace harness {

// Where a check stands in the source. clang 14 has no <source_location>
// with libstdc++, but has the builtins that g++ lacks one of.
struct SourceLocation {
  const char* file = "";
  std::uint32_t line = 0;
  std::uint32_t column = 0;

#if __has_builtin(__builtin_COLUMN)
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          std::uint32_t line = __builtin_LINE(),
                                          std::uint32_t column = __builtin_COLUMN()) {
    return {file, line, column};
  }
#else
  static constexpr SourceLocation current(
      std::source_location location = std::source_location::current()) {
    return {location.file_name(), location.line(), location.column()};
  }
#endif
};

// Thrown by a failed check; the harness reports the message and the place.
struct CheckFailure {
  std::string message;
  SourceLocation where;
};

[[noreturn]] void fail(std::string message, SourceLocation where = SourceLocation::current());

// "assertion `left == right` failed" with the diagnostic forms of both sides.
std::string mismatch_message(std::string_view actual_form, std::string_view expected_form);

template <typename Actual, typename Expected>
void check_eq(const Actual& actual, const Expected& expected,
              SourceLocation where = SourceLocation::current()) {
  if (actual == expected) return;
  fail(mismatch_message(diagnostic::form(actual), diagnostic::form(expected)), where);
}

// Paths as sequences of components: repeated and trailing separators add
// none, "." counts only at the start, ".." is a component like any other.
std::vector<std::string_view> path_components(std::string_view path);
bool paths_equal(std::string_view a, std::string_view b);

void check_path_eq(const std::filesystem::path& actual, const std::filesystem::path& expected,
                   SourceLocation where = SourceLocation::current());

// The value of a step that may fail; on failure the case stops with
// "step: " and the diagnostic form of the error.
template <typename Result>
auto require(Result&& result, std::string_view step,
             SourceLocation where = SourceLocation::current()) {
  if (!result) fail(std::string(step) + ": " + diagnostic::form(result.error()), where);
  return std::move(*std::forward<Result>(result));
}

}  // namespace harness

// Stops the case with "assertion failed: " and the condition as written.
#define HARNESS_ASSERT(condition) \
  ((condition) ? void() : ::harness::fail("assertion failed: " #condition))

// Stops the case with the given message.
#define HARNESS_ASSERT_MSG(condition, message) ((condition) ? void() : ::harness::fail(message))
