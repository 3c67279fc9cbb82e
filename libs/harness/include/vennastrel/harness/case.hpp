// The registry of test cases that an executable hands to the harness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "vennastrel/harness/harness.hpp"

namespace vennastrel::harness {

// The status of a run that failed, and of a process a failed check ends
// where no case is running.
inline constexpr int kFailureStatus = 101;

enum class ExpectFailure {
  No,   // the case passes by returning
  Yes,  // the case passes only by failing; with expected_message, by failing with it
};

// Where a case's function name stands in its source file. Lines and columns
// count from 1; the end column is one past the name's last character.
struct CaseSite {
  std::string_view file = {};  // relative to the source root of the build
  std::uint32_t start_line = 0;
  std::uint32_t start_column = 0;
  std::uint32_t end_line = 0;
  std::uint32_t end_column = 0;
};

struct CaseDescriptor {
  std::string_view name = {};
  bool ignored = false;
  std::string_view ignore_reason = {};  // empty: none
  CaseSite site = {};
  ExpectFailure expect_failure = ExpectFailure::No;
  std::string_view expected_message = {};  // empty: any failure will do
  bool compile_fail = false;  // passes by failing to compile: the build checks it, never run here
  bool compile_only = false;  // compiled but not run; counts as passed
  CaseKind kind = CaseKind::Unclassified;
  void (*function)() = nullptr;
  // For a case that runs over data, such as a row of a table: called with
  // `data` instead of `function`.
  void (*function_with_data)(const void*) = nullptr;
  const void* data = nullptr;
};

// Cases start in registry order; keeping the registry sorted by name makes
// that order predictable from the names alone.
constexpr bool is_sorted_by_name(std::span<const CaseDescriptor> cases) {
  for (std::size_t i = 1; i < cases.size(); ++i) {
    if (!(cases[i - 1].name < cases[i].name)) return false;
  }
  return true;
}

}  // namespace vennastrel::harness

// Defines a case function and records where its name stands, as
// `case_function_site`, for the registry entry that VENNASTREL_ENTRY builds.
// The name's column is the one it has when the line starts at column 1, as
// clang-format leaves it inside a namespace, after the spelling used.
#define VENNASTREL_CASE(case_function) \
  VENNASTREL_HARNESS_DETAIL_CASE(case_function, sizeof("VENNASTREL_CASE("))
#define VENNASTREL_HARNESS_DETAIL_CASE(case_function, name_column)           \
  void case_function();                                                      \
  inline constexpr ::vennastrel::harness::CaseSite case_function##_site{     \
      __FILE__, __LINE__, static_cast<std::uint32_t>(name_column), __LINE__, \
      static_cast<std::uint32_t>(name_column + sizeof(#case_function) - 1)}; \
  void case_function()

// A registry entry for the case `case_module::case_function`, every other field at its default.
#define VENNASTREL_ENTRY(case_module, case_function)                                     \
  ::vennastrel::harness::CaseDescriptor {                                                \
    .name = #case_module "::" #case_function, .site = case_module::case_function##_site, \
    .function = &case_module::case_function                                              \
  }

// The short spellings, unless the translation unit asks for none by defining
// VENNASTREL_NO_SHORT_MACROS before it includes a harness header, as where
// another framework's macros of the same names meet these.
#ifndef VENNASTREL_NO_SHORT_MACROS
#define HARNESS_CASE(case_function) \
  VENNASTREL_HARNESS_DETAIL_CASE(case_function, sizeof("HARNESS_CASE("))
#define HARNESS_ENTRY VENNASTREL_ENTRY
#endif
