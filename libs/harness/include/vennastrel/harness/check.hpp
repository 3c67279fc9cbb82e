// The checks a case makes. A fatal check stops the case when it fails; a
// non-fatal one records the failure and lets the case go on, so that one run
// shows every failure of the case, in order, each with its place.
#pragma once

#include <cstdint>
#include <filesystem>
#if !__has_builtin(__builtin_COLUMN)
#include <source_location>
#endif
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "vennastrel/diagnostic/form.hpp"
#include "vennastrel/harness/detail/expression.hpp"

namespace vennastrel::harness {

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

// Stops the case with the message.
[[noreturn]] void fail(std::string message, SourceLocation where = SourceLocation::current());

// Records a failure of the case and lets it go on. A check belongs on the
// thread that runs its case: on any other thread there is no case to record
// it for, so the failure is shown at once with its place and fails the run.
void add_failure(std::string message, SourceLocation where = SourceLocation::current());

// What a failed check does.
enum class OnFailure { Continue, Stop };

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

// Checks that calling `callable` throws an exception of type E (or derived
// from it); otherwise the failure names what happened instead. True when it held.
template <typename E, typename Callable>
bool check_throws(Callable&& callable, OnFailure on_failure = OnFailure::Continue,
                  SourceLocation where = SourceLocation::current(),
                  std::string_view expression = {});
// Checks that calling `callable` throws nothing; a failure names the
// exception's type and message. True when it held.
template <typename Callable>
bool check_nothrow(Callable&& callable, OnFailure on_failure = OnFailure::Continue,
                   SourceLocation where = SourceLocation::current(),
                   std::string_view expression = {});

namespace detail {

void conclude_failed(const Outcome& outcome, std::string_view expression, OnFailure on_failure,
                     SourceLocation where);

template <typename Expression>
bool conclude(const Expression& expression, std::string_view text, OnFailure on_failure,
              SourceLocation where) {
  if (expression.held()) return true;
  conclude_failed(expression.outcome(), text, on_failure, where);
  return false;
}

// The type and message of the exception being handled, as "TYPE: MESSAGE".
std::string describe_current_exception();
std::string type_name(const std::type_info& type);
void report_throws(bool threw_other, std::string_view expected_type, std::string_view expression,
                   OnFailure on_failure, SourceLocation where);
void report_nothrow(std::string_view expression, OnFailure on_failure, SourceLocation where);

}  // namespace detail

template <typename E, typename Callable>
bool check_throws(Callable&& callable, OnFailure on_failure, SourceLocation where,
                  std::string_view expression) {
  try {
    std::forward<Callable>(callable)();
  } catch (const E&) {
    return true;
  } catch (...) {
    detail::report_throws(true, detail::type_name(typeid(E)), expression, on_failure, where);
    return false;
  }
  detail::report_throws(false, detail::type_name(typeid(E)), expression, on_failure, where);
  return false;
}

template <typename Callable>
bool check_nothrow(Callable&& callable, OnFailure on_failure, SourceLocation where,
                   std::string_view expression) {
  try {
    std::forward<Callable>(callable)();
    return true;
  } catch (...) {
    detail::report_nothrow(expression, on_failure, where);
    return false;
  }
}

}  // namespace vennastrel::harness

// Checks a condition; a comparison (==, !=, <, <=, >, >=) shows both sides
// in their diagnostic forms when it fails. VENNASTREL_CHECK records the failure
// and goes on; VENNASTREL_REQUIRE stops the case. Both give whether it held.
#define VENNASTREL_CHECK(...)                                                               \
  ::vennastrel::harness::detail::conclude(VENNASTREL_HARNESS_DETAIL_DECOMPOSE(__VA_ARGS__), \
                                          #__VA_ARGS__,                                     \
                                          ::vennastrel::harness::OnFailure::Continue,       \
                                          ::vennastrel::harness::SourceLocation::current())
#define VENNASTREL_REQUIRE(...)                                                                 \
  ::vennastrel::harness::detail::conclude(VENNASTREL_HARNESS_DETAIL_DECOMPOSE(__VA_ARGS__),     \
                                          #__VA_ARGS__, ::vennastrel::harness::OnFailure::Stop, \
                                          ::vennastrel::harness::SourceLocation::current())

// The decomposer takes the left side by `<<`, which binds tighter than the
// comparison, as it must; clang warns of that precedence in every check.
#if defined(__clang__)
#define VENNASTREL_HARNESS_DETAIL_DECOMPOSE(...)                                 \
  _Pragma("clang diagnostic push")                                               \
      _Pragma("clang diagnostic ignored \"-Woverloaded-shift-op-parentheses\"")( \
          ::vennastrel::harness::detail::Decomposer{} << __VA_ARGS__)            \
          _Pragma("clang diagnostic pop")
#else
#define VENNASTREL_HARNESS_DETAIL_DECOMPOSE(...) \
  (::vennastrel::harness::detail::Decomposer{} << __VA_ARGS__)
#endif

// Checks that the expression throws an exception of type E, or nothing.
#define VENNASTREL_CHECK_THROWS(E, ...)                                         \
  ::vennastrel::harness::check_throws<E>(                                       \
      [&] { (void)(__VA_ARGS__); }, ::vennastrel::harness::OnFailure::Continue, \
      ::vennastrel::harness::SourceLocation::current(), #__VA_ARGS__)
#define VENNASTREL_REQUIRE_THROWS(E, ...)                                   \
  ::vennastrel::harness::check_throws<E>(                                   \
      [&] { (void)(__VA_ARGS__); }, ::vennastrel::harness::OnFailure::Stop, \
      ::vennastrel::harness::SourceLocation::current(), #__VA_ARGS__)
#define VENNASTREL_CHECK_NOTHROW(...)                                           \
  ::vennastrel::harness::check_nothrow(                                         \
      [&] { (void)(__VA_ARGS__); }, ::vennastrel::harness::OnFailure::Continue, \
      ::vennastrel::harness::SourceLocation::current(), #__VA_ARGS__)
#define VENNASTREL_REQUIRE_NOTHROW(...)                                     \
  ::vennastrel::harness::check_nothrow(                                     \
      [&] { (void)(__VA_ARGS__); }, ::vennastrel::harness::OnFailure::Stop, \
      ::vennastrel::harness::SourceLocation::current(), #__VA_ARGS__)

// Stops the case with "assertion failed: " and the condition as written.
#define VENNASTREL_ASSERT(condition) \
  ((condition) ? void() : ::vennastrel::harness::fail("assertion failed: " #condition))

// Stops the case with the given message.
#define VENNASTREL_ASSERT_MSG(condition, message) \
  ((condition) ? void() : ::vennastrel::harness::fail(message))

// The short spellings, unless the translation unit asks for none by defining
// VENNASTREL_NO_SHORT_MACROS before it includes a harness header, as where
// another framework's macros of the same names meet these.
#ifndef VENNASTREL_NO_SHORT_MACROS
#define HARNESS_CHECK VENNASTREL_CHECK
#define HARNESS_REQUIRE VENNASTREL_REQUIRE
#define HARNESS_CHECK_THROWS VENNASTREL_CHECK_THROWS
#define HARNESS_REQUIRE_THROWS VENNASTREL_REQUIRE_THROWS
#define HARNESS_CHECK_NOTHROW VENNASTREL_CHECK_NOTHROW
#define HARNESS_REQUIRE_NOTHROW VENNASTREL_REQUIRE_NOTHROW
#define HARNESS_ASSERT VENNASTREL_ASSERT
#define HARNESS_ASSERT_MSG VENNASTREL_ASSERT_MSG
#endif
