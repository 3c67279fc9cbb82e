// Cases registered where they are written, through a whole run: the checks'
// failures in order with both sides, fixtures and table rows.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "registered_samples.hpp"
#include "run_support.hpp"
#include "vennastrel/harness/registry.hpp"

namespace harness = vennastrel::harness;

namespace {

using harness_test::run;

// The failure block of the one case selected by `filter`, without the
// columns of the places: compilers count them differently inside a macro.
std::string failures_of(const std::string& filter) {
  const auto r = run(harness::registered_cases(), {"--exact", filter});
  EXPECT_EQ(r.status, 101) << r.out;
  const auto start = r.out.find("\nfailure in ");
  const auto end = r.out.find("\nresult: ");
  if (start == std::string::npos || end == std::string::npos) return r.out;
  static const std::regex column(R"((\.cpp:[0-9]+):[0-9]+)");
  return std::regex_replace(r.out.substr(start + 1, end - start - 1), column, "$1");
}

TEST(RegisteredCases, AreSortedByNameWithTableRowsExpanded) {
  std::vector<std::string> names;
  for (const auto& c : harness::registered_cases()) names.emplace_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "checks::name_exceptions", "checks::pass_quietly",
                       "checks::report_every_failure_in_order", "checks::show_both_sides",
                       "fixtures::run_around_a_failing_case", "marks::fail_as_expected",
                       "marks::ignored_with_a_reason", "tables::double/one", "tables::double/wrong",
                       "tables::double/zero", "tables::positive/0", "tables::positive/1"}));
  const auto& first = harness::registered_cases().front();
  EXPECT_EQ(first.site.file, "libs/harness/tests/registered_samples.cpp");
  EXPECT_GT(first.site.start_line, 0u);
}

TEST(Checks, NonFatalFailuresAreReportedInOrderUntilAFatalOne) {
  EXPECT_EQ(failures_of("checks::report_every_failure_in_order"),
            "failure in checks::report_every_failure_in_order\n"
            "check failed: count == 3\n  left: 2\n right: 3\n"
            "at libs/harness/tests/registered_samples.cpp:43\n"
            "check failed: count + 1 != 3\n  left: 3\n right: 3\n"
            "at libs/harness/tests/registered_samples.cpp:44\n"
            "check failed: std::string(\"left\") < std::string(\"abc\")\n"
            "  left: \"left\"\n right: \"abc\"\n"
            "at libs/harness/tests/registered_samples.cpp:45\n"
            "check failed: count >= 5\n  left: 2\n right: 5\n"
            "at libs/harness/tests/registered_samples.cpp:46\n");
}

TEST(Checks, ShowBothSidesInTheirForms) {
  const auto text = failures_of("checks::show_both_sides");
  for (const char* sides : {
           "  left: Some(\"a\\\"b\")\n right: None\n",  // diagnostic form
           "  left: Shown(1)\n right: Shown(2)\n",      // the type's own form
           "  left: (8-byte object)\n right: (8-byte object)\n",
           "  left: 1\n right: 2\n",  // an enumeration by its value
           "  left: {1, 2}\n right: {1, 3}\n",
           "  left: 0.30000000000000004\n right: 0.3\n",  // the shortest exact form
           "  left: 'a' (97)\n right: 'b' (98)\n",
           "check failed: -1 > 1u\n  left: -1\n right: 1\n",  // integers by value
       }) {
    EXPECT_NE(text.find(sides), std::string::npos) << sides << "\nin:\n" << text;
  }
}

TEST(Checks, ThatHoldSayNothing) {
  const auto r = run(harness::registered_cases(), {"--exact", "checks::pass_quietly"});
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(Checks, NameWhatWasThrownInstead) {
  const auto text = failures_of("checks::name_exceptions");
  for (const char* part : {
           "check failed: `std::stoi(\"x\")` throws std::out_of_range\n"
           "  it threw std::invalid_argument: stoi\n",
           "check failed: `(void)0` throws std::logic_error\n  it threw nothing\n",
           "check failed: `throw std::runtime_error(\"disk full\")` throws nothing\n"
           "  it threw std::runtime_error: disk full\n",
           "check failed: `throw 7` throws nothing\n  it threw int\n",
       }) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin:\n" << text;
  }
}

TEST(Fixtures, RunAroundTheCaseEvenWhenItFails) {
  registered_samples::events().clear();
  const auto text = failures_of("fixtures::run_around_a_failing_case");
  EXPECT_EQ(registered_samples::events(),
            (std::vector<std::string>{"set up", "case sees 1", "torn down"}));
  EXPECT_NE(text.find("check failed: counts.size() == 2\n  left: 1\n right: 2\n"),
            std::string::npos)
      << text;
}

TEST(Tables, EachRowIsACaseSelectedByItsName) {
  const auto all = run(harness::registered_cases(), {"tables::double/"});
  EXPECT_EQ(all.status, 101);
  for (const char* line : {"ok      tables::double/one\n", "FAILED  tables::double/wrong\n",
                           "ok      tables::double/zero\n"}) {
    EXPECT_NE(all.out.find(line), std::string::npos) << all.out;
  }
  EXPECT_NE(all.out.find("2 passed, 1 failed, 0 ignored, 9 filtered out"), std::string::npos)
      << all.out;
  const auto one = run(harness::registered_cases(), {"--exact", "tables::double/one"});
  EXPECT_EQ(one.status, 0) << one.out;
  EXPECT_NE(one.out.find("1 passed, 0 failed, 0 ignored, 11 filtered out"), std::string::npos)
      << one.out;
}

TEST(Registry, MarksApplyToTheRegisteredCase) {
  const auto r = run(harness::registered_cases(), {"marks::"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ignored marks::ignored_with_a_reason (needs a network)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("ok      marks::fail_as_expected\n"), std::string::npos) << r.out;
  for (const auto& c : harness::registered_cases()) {
    if (c.name == "marks::ignored_with_a_reason") {
      EXPECT_EQ(c.kind, harness::CaseKind::Integration);
    }
  }
}

TEST(Registry, TwoCasesOfOneNameStopTheRun) {
  const harness::CaseDescriptor twice[] = {{.name = "a::same"}, {.name = "a::same"}};
  const auto r = run(twice, {});
  EXPECT_EQ(r.status, 101);
  EXPECT_NE(r.err.find("two cases are named \"a::same\""), std::string::npos) << r.err;
}

// A name that no command line or CTest test could select exactly stops the
// run, the listing for CTest included.
TEST(Registry, NamesThatCannotBeSelectedStopTheRun) {
  using namespace std::string_view_literals;
  const std::pair<std::string_view, std::string> rows[] = {
      {""sv, "the name of the case at position 0, \"\", is empty"},
      {"plain\0-hidden"sv,
       "the name of the case at position 0, \"plain\\0-hidden\", holds a NUL "
       "character"},
      {"bad \xff"sv, "the name of the case at position 0, \"bad \\xFF\", is not valid UTF-8"},
  };
  for (const auto& [name, problem] : rows) {
    const harness::CaseDescriptor cases[] = {{.name = name}};
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--list", "--format", "json"}}) {
      const auto r = run(cases, arguments);
      EXPECT_EQ(r.status, 101) << problem;
      EXPECT_EQ(r.err, "error: " + problem + "\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

}  // namespace
