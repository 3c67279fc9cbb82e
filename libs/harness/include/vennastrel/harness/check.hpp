// The checks a case makes, with what they need of the standard library: a
// fatal check stops the case when it fails; a non-fatal one records the
// failure and lets the case go on, so that one run shows every failure of
// the case, in order, each with its place. The checks themselves are in
// harness.hpp; this header adds the ones over strings and paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "vennastrel/diagnostic/form.hpp"
#include "vennastrel/harness/harness.hpp"

namespace vennastrel::harness {

// Thrown by a failed check; the harness reports the message and the place.
struct CheckFailure {
  std::string message;
  SourceLocation where;
};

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

namespace detail {

// The type and message of the exception being handled, as "TYPE: MESSAGE".
std::string describe_current_exception();
std::string type_name(const std::type_info& type);

}  // namespace detail
}  // namespace vennastrel::harness
