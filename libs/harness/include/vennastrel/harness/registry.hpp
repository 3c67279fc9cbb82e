// Cases registered where they are written: no list to keep by hand.
//
//   VENNASTREL_TEST(parse, reads_a_number) { VENNASTREL_CHECK(parse("42") == 42); }
//
// registers the case "parse::reads_a_number"; both names are identifiers,
// as they also name the case's function. VENNASTREL_TEST_F names a
// fixture, a default-constructible struct whose constructor runs before the
// case and whose destructor after it, even when the case fails; the case's
// body is a member of a struct derived from it, so it sees the fixture's
// members by name. VENNASTREL_TABLE runs one body over the rows of a table, each
// row a case of its own named "suite::name/LABEL", where LABEL is the row's
// `label` member if it has one (any text but an empty one, which the run
// refuses), else its position from 0.
//
// Each takes marks after its names, which apply to the case (or to every row):
//
//   VENNASTREL_TEST(net, resolves_a_host, harness::ignored("needs a network")) { ... }
#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vennastrel/harness/case.hpp"

namespace vennastrel::harness {

// A mark on a registered case.
struct CaseMark {
  enum class What { Ignored, ExpectedToFail, Kind } what;
  std::string_view text = {};
  CaseKind kind = CaseKind::Unclassified;
};
// Not run unless asked for (--ignored, --include-ignored); the reason is shown.
constexpr CaseMark ignored(std::string_view reason = {}) {
  return {CaseMark::What::Ignored, reason};
}
// Passes only by failing; with a message, only by failing with one that contains it.
constexpr CaseMark expected_to_fail(std::string_view message = {}) {
  return {CaseMark::What::ExpectedToFail, message};
}
constexpr CaseMark of_kind(CaseKind kind) {
  return {CaseMark::What::Kind, {}, kind};
}

// Every registered case, sorted by name; table rows are expanded here, the
// first time it is called (after static initialisation, so that a table
// defined later in its file has its rows).
std::span<const CaseDescriptor> registered_cases();

namespace detail {

// Gives each row of one table to the registry as a case of its own.
class RowSink {
 public:
  virtual void add_row(std::string label, const void* row, std::uint32_t index) = 0;

 protected:
  ~RowSink() = default;
};

struct TableExpansion {
  std::string_view name;
  CaseSite site;
  void (*run_row)(const void*);
  void (*expand)(const void* rows, RowSink& sink);
  // Gives the row at `index` alone, if there is one: a process that runs
  // one row builds no other.
  void (*expand_one)(const void* rows, std::uint32_t index, RowSink& sink);
  const void* rows;
  std::vector<CaseMark> marks;
};

void apply(CaseDescriptor& descriptor, std::initializer_list<CaseMark> marks);
void register_case(const CaseDescriptor& descriptor);
void register_table(TableExpansion table);

struct CaseRegistrar {
  CaseRegistrar(CaseDescriptor descriptor, std::initializer_list<CaseMark> marks) {
    apply(descriptor, marks);
    register_case(descriptor);
  }
};

template <typename Rows>
using RowOf = std::remove_cvref_t<decltype(*std::begin(std::declval<const Rows&>()))>;

template <typename Row>
std::string row_label(const Row& row, std::size_t index) {
  if constexpr (requires { std::string_view(row.label); }) {
    return std::string(std::string_view(row.label));
  } else {
    return std::to_string(index);
  }
}

template <typename Rows, void (*Body)(const RowOf<Rows>&)>
struct TableRegistrar {
  using Row = RowOf<Rows>;
  TableRegistrar(std::string_view name, CaseSite site, const Rows& rows,
                 std::initializer_list<CaseMark> marks) {
    register_table({name, site, &run_row, &expand, &expand_one, &rows, marks});
  }
  static void run_row(const void* row) { Body(*static_cast<const Row*>(row)); }
  static void expand(const void* rows, RowSink& sink) {
    std::uint32_t index = 0;
    for (const auto& row : *static_cast<const Rows*>(rows)) {
      sink.add_row(row_label(row, index), &row, index);
      ++index;
    }
  }
  static void expand_one(const void* rows, std::uint32_t index, RowSink& sink) {
    const auto& all = *static_cast<const Rows*>(rows);
    const auto row = std::ranges::next(std::ranges::begin(all), index, std::ranges::end(all));
    if (row != std::ranges::end(all)) sink.add_row(row_label(*row, index), &*row, index);
  }
};

constexpr CaseSite site_at(const char* file, std::uint32_t line) {
  return {file, line, 0, line, 0};
}

}  // namespace detail
}  // namespace vennastrel::harness

#define VENNASTREL_HARNESS_DETAIL_NAME(prefix, suite_id, case_id) \
  harness_##prefix##_##suite_id##_##case_id

// Registers the function VENNASTREL_HARNESS_DETAIL_NAME(case, suite_id, case_id) as the
// case "suite_id::case_id" with its marks, where the case is written.
#define VENNASTREL_HARNESS_DETAIL_REGISTER(suite_id, case_id, ...)               \
  [[maybe_unused]] static const ::vennastrel::harness::detail::CaseRegistrar     \
  VENNASTREL_HARNESS_DETAIL_NAME(registrar, suite_id, case_id)(                  \
      ::vennastrel::harness::CaseDescriptor{                                     \
          .name = #suite_id "::" #case_id,                                       \
          .site = ::vennastrel::harness::detail::site_at(__FILE__, __LINE__),    \
          .function = &VENNASTREL_HARNESS_DETAIL_NAME(case, suite_id, case_id)}, \
      {__VA_ARGS__})

// A case named "suite_id::case_id"; the body follows as a function's.
#define VENNASTREL_TEST(suite_id, case_id, ...)                          \
  static void VENNASTREL_HARNESS_DETAIL_NAME(case, suite_id, case_id)(); \
  VENNASTREL_HARNESS_DETAIL_REGISTER(suite_id, case_id, __VA_ARGS__);    \
  static void VENNASTREL_HARNESS_DETAIL_NAME(case, suite_id, case_id)()

// A case named "suite::name" run inside a fresh Fixture; the body is a member
// of a struct derived from Fixture.
#define VENNASTREL_TEST_F(Fixture, suite_id, case_id, ...)                      \
  namespace {                                                                   \
  struct VENNASTREL_HARNESS_DETAIL_NAME(fixture, suite_id, case_id) : Fixture { \
    void run_case();                                                            \
  };                                                                            \
  }                                                                             \
  static void VENNASTREL_HARNESS_DETAIL_NAME(case, suite_id, case_id)() {       \
    VENNASTREL_HARNESS_DETAIL_NAME(fixture, suite_id, case_id) fixture;         \
    fixture.run_case();                                                         \
  }                                                                             \
  VENNASTREL_HARNESS_DETAIL_REGISTER(suite_id, case_id, __VA_ARGS__);           \
  void VENNASTREL_HARNESS_DETAIL_NAME(fixture, suite_id, case_id)::run_case()

// One case a row of `rows` (an array or container of static storage),
// named "suite::name/LABEL"; the body follows, with the row as `row`.
#define VENNASTREL_TABLE(suite_id, case_id, rows, row, ...)                                      \
  static void VENNASTREL_HARNESS_DETAIL_NAME(                                                    \
      case, suite_id, case_id)(const ::vennastrel::harness::detail::RowOf<decltype(rows)>& row); \
  [[maybe_unused]] static const ::vennastrel::harness::detail::TableRegistrar<                   \
      decltype(rows), &VENNASTREL_HARNESS_DETAIL_NAME(case, suite_id, case_id)>                  \
      VENNASTREL_HARNESS_DETAIL_NAME(registrar, suite_id, case_id){                              \
          #suite_id "::" #case_id,                                                               \
          ::vennastrel::harness::detail::site_at(__FILE__, __LINE__),                            \
          rows,                                                                                  \
          {__VA_ARGS__}};                                                                        \
  static void VENNASTREL_HARNESS_DETAIL_NAME(                                                    \
      case, suite_id, case_id)(const ::vennastrel::harness::detail::RowOf<decltype(rows)>& row)

// The short spellings, unless the translation unit asks for none by defining
// VENNASTREL_NO_SHORT_MACROS before it includes a harness header, as where
// another framework's macros of the same names meet these.
#ifndef VENNASTREL_NO_SHORT_MACROS
#define HARNESS_TEST VENNASTREL_TEST
#define HARNESS_TEST_F VENNASTREL_TEST_F
#define HARNESS_TABLE VENNASTREL_TABLE
#endif
