// Cases registered where they are written, through a whole run: the checks'
// failures in order with both sides, fixtures and table rows.
#include <gtest/gtest.h>

#include <algorithm>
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
  // Selecting by exact name runs this one case alone; the block is wanted only from a failing run,
  // which these tests see as status 101.
  const auto r = run(harness::registered_cases(), {"--exact", filter});
  EXPECT_EQ(r.status, 101) << r.out;
  // The block runs from the first failure heading to the summary line, taking in the failure
  // blocks of every case in the run.
  const auto start = r.out.find("\nfailure in ");
  const auto end = r.out.find("\nresult: ");
  // When either marker is missing, the whole output comes back, so the caller's comparison fails
  // and shows all of it.
  if (start == std::string::npos || end == std::string::npos) return r.out;
  // Turns "registered_samples.cpp:43:5" into "registered_samples.cpp:43". It is static, so it is
  // compiled once for every call.
  static const std::regex column(R"((\.cpp:[0-9]+):[0-9]+)");
  // The text starts after the newline before "failure in" and stops before the newline at `end`. A
  // block followed by a blank line keeps its own last newline.
  return std::regex_replace(r.out.substr(start + 1, end - start - 1), column, "$1");
}

// The names are compared in sorted order, not in the order they were written. Labelled rows take
// their label, as in "tables::double/one", "/wrong", "/zero", which sort unlike the table's order.
// Unlabelled rows take their index, "/0" and "/1". The list holds 24 names, and that count is
// behind every "filtered out" number below.
TEST(RegisteredCases, AreSortedByNameWithTableRowsExpanded) {
  std::vector<std::string> names;
  for (const auto& c : harness::registered_cases()) names.emplace_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a case named by a sentence",
                                             "checks::name_exceptions",
                                             "checks::pass_quietly",
                                             "checks::report_every_failure_in_order",
                                             "checks::show_both_sides",
                                             "fixtures::run_around_a_failing_case",
                                             "marks::fail_as_expected",
                                             "marks::ignored_with_a_reason",
                                             "tables::double/one",
                                             "tables::double/wrong",
                                             "tables::double/zero",
                                             "tables::positive/0",
                                             "tables::positive/1",
                                             "written::a \"quoted\" name\t\u00e9",
                                             "written::adds messages to checks",
                                             "written::checks what is thrown",
                                             "written::fails before it skips",
                                             "written::hidden by its tags",
                                             "written::ignored by its mark",
                                             "written::names the subcase of a failure",
                                             "written::runs each subcase path once",
                                             "written::shows what is in scope",
                                             "written::skips without a network",
                                             "written::warns and passes"}));
  // The case has to be registered, since the iterator that is found is dereferenced without a
  // check.
  const auto& first = *std::find_if(
      harness::registered_cases().begin(), harness::registered_cases().end(),
      [](const harness::CaseDescriptor& c) { return c.name == "checks::name_exceptions"; });
  // The site keeps the source path as the build names it, relative to the tree, and a start line
  // above zero.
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
  // The sides show how the harness renders values. An optional prints as Some or None. Shown uses
  // its diagnostic_form. Opaque has no form and prints as its size, two ints making 8 bytes. A
  // char prints with its code. The last row needs -1 > 1u to be compared by value: under the usual
  // conversions it would hold, while pass_quietly's -1 < 1u must pass.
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
    // Each side is looked for on its own, so the order of the failures within the block does not
    // matter here.
    EXPECT_NE(text.find(sides), std::string::npos) << sides << "\nin:\n" << text;
  }
}

TEST(Checks, ThatHoldSayNothing) {
  // A passing run of checks that hold, throw as expected or throw nothing ends with status 0.
  const auto r = run(harness::registered_cases(), {"--exact", "checks::pass_quietly"});
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(Checks, NameWhatWasThrownInstead) {
  // Each failed exception check names the expected type or "nothing", then what was actually
  // thrown, with its what() text when it is a std::exception. A thrown int is named by its type
  // alone.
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
  // The log is shared by every case in the process, so it is cleared before each test that reads
  // it.
  registered_samples::events().clear();
  const auto text = failures_of("fixtures::run_around_a_failing_case");
  // The Scratch constructor and destructor bracket the case. "torn down" still comes after the
  // fatal REQUIRE, because counts holds one entry, not two.
  EXPECT_EQ(registered_samples::events(),
            (std::vector<std::string>{"set up", "case sees 1", "torn down"}));
  EXPECT_NE(text.find("check failed: counts.size() == 2\n  left: 1\n right: 2\n"),
            std::string::npos)
      << text;
}

TEST(Tables, EachRowIsACaseSelectedByItsName) {
  // A name without --exact is a prefix, selecting the three rows of the table. 24 registered minus
  // 3 selected gives 21 filtered out. The row "wrong" fails because 2 * 2 is 4, not 5.
  const auto all = run(harness::registered_cases(), {"tables::double/"});
  EXPECT_EQ(all.status, 101);
  for (const char* line : {"ok      tables::double/one\n", "FAILED  tables::double/wrong\n",
                           "ok      tables::double/zero\n"}) {
    EXPECT_NE(all.out.find(line), std::string::npos) << all.out;
  }
  EXPECT_NE(all.out.find("2 passed, 1 failed, 0 ignored, 21 filtered out"), std::string::npos)
      << all.out;
  // With --exact only the named row runs, so 23 are filtered out.
  const auto one = run(harness::registered_cases(), {"--exact", "tables::double/one"});
  EXPECT_EQ(one.status, 0) << one.out;
  EXPECT_NE(one.out.find("1 passed, 0 failed, 0 ignored, 23 filtered out"), std::string::npos)
      << one.out;
}

TEST(Registry, MarksApplyToTheRegisteredCase) {
  // Both marked cases pass the run. The ignored one never runs its failing body, and the expected
  // failure's text "boom: as expected" holds the mark's "boom".
  const auto r = run(harness::registered_cases(), {"marks::"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ignored marks::ignored_with_a_reason (needs a network)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("ok      marks::fail_as_expected\n"), std::string::npos) << r.out;
  // The kind comes from of_kind in the registration, whatever the other marks are.
  for (const auto& c : harness::registered_cases()) {
    if (c.name == "marks::ignored_with_a_reason") {
      EXPECT_EQ(c.kind, harness::CaseKind::Integration);
    }
  }
}

TEST(Registry, TwoCasesOfOneNameStopTheRun) {
  // Two descriptors with the same name are passed straight to run, without the registry, and no
  // arguments are needed for the refusal.
  const harness::CaseDescriptor twice[] = {{.name = "a::same"}, {.name = "a::same"}};
  const auto r = run(twice, {});
  EXPECT_EQ(r.status, 101);
  EXPECT_NE(r.err.find("two cases are named \"a::same\""), std::string::npos) << r.err;
}

// A name that no command line or CTest test could select exactly stops the
// run, the listing for CTest included.
TEST(Registry, NamesThatCannotBeSelectedStopTheRun) {
  using namespace std::string_view_literals;
  // These are string_view literals, so the embedded NUL stays in the name: a plain char pointer
  // would end it at "plain". The byte 0xFF is shown escaped in the error as \xFF.
  const std::pair<std::string_view, std::string> rows[] = {
      {""sv, "the name of the case at position 0, \"\", is empty"},
      {"plain\0-hidden"sv,
       "the name of the case at position 0, \"plain\\0-hidden\", holds a NUL "
       "character"},
      {"bad \xff"sv, "the name of the case at position 0, \"bad \\xFF\", is not valid UTF-8"},
  };
  for (const auto& [name, problem] : rows) {
    const harness::CaseDescriptor cases[] = {{.name = name}};
    // The same refusal has to stop a normal run and a JSON listing alike, each with nothing on
    // standard output.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--list", "--format", "json"}}) {
      const auto r = run(cases, arguments);
      EXPECT_EQ(r.status, 101) << problem;
      EXPECT_EQ(r.err, "error: " + problem + "\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

// Names as sentences, in a suite or none, and a quoted name read as the
// compiler reads the literal: each selected whole, escaped in the reports.
TEST(WrittenCases, AreNamedByTheirTexts) {
  for (const char* name : {"a case named by a sentence", "written::warns and passes",
                           "written::a \"quoted\" name\t\u00e9"}) {
    // One of 24 is selected each time, leaving 23 filtered out, for a sentence name with no suite
    // as well.
    const auto r = run(harness::registered_cases(), {"--exact", name});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
    EXPECT_NE(r.out.find("1 passed, 0 failed, 0 ignored, 23 filtered out"), std::string::npos)
        << name << "\n"
        << r.out;
  }
  const auto json = run(harness::registered_cases(),
                        {"--format", "json", "--exact", "written::a \"quoted\" name\t\u00e9"});
  // JSON escapes the quotes and the tab but writes the é as it stands.
  EXPECT_NE(json.out.find("\"name\":\"written::a \\\"quoted\\\" name\\t\u00e9\""),
            std::string::npos)
      << json.out;
}

TEST(WrittenCases, MarksInTheNameOrAsTagsApply) {
  // Two prefix filters select one case each. Both are ignored, one by its tags and one by its
  // mark, so the run passes.
  const auto r = run(harness::registered_cases(), {"written::hidden", "written::ignored"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ignored written::hidden by its tags\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ignored written::ignored by its mark (not today)\n"), std::string::npos)
      << r.out;
}

// Every path to an innermost subcase runs once with the code around it; a
// filter is a path, "B/B2", entering the subcases on its way and inside it.
TEST(Subcases, EachLeafPathRunsOnceAndFiltersSelectPaths) {
  // Each row pairs the extra arguments with the events the case and its fixture are expected to
  // log.
  struct Row {
    std::vector<std::string> arguments;
    std::vector<std::string> events;
  };
  const std::vector<std::string> all = {"set up", "A",  "torn down", "set up",
                                        "B",      "B1", "torn down", "set up",
                                        "B",      "B2", "torn down"};
  // "B" as a path also enters every subcase below it, giving both B1 and B2. "B2" alone is not a
  // path from the top, so with "A" only A runs. "--exact" with "B/B" runs B without entering
  // either leaf. "none" matches nothing, leaving only set up and torn down.
  const Row rows[] = {
      {{}, all},
      {{"--subcase", "B/B2"}, {"set up", "B", "B2", "torn down"}},
      {{"--subcase", "B"}, {"set up", "B", "B1", "torn down", "set up", "B", "B2", "torn down"}},
      {{"--subcase", "A", "--subcase", "B2"}, {"set up", "A", "torn down"}},
      {{"--exact", "--subcase", "B/B"}, {"set up", "B", "torn down"}},
      {{"--subcase", "none"}, {"set up", "torn down"}},
  };
  for (const auto& row : rows) {
    registered_samples::events().clear();
    std::vector<std::string> arguments = row.arguments;
    // The --exact flag is added only when a row lacks it, since one row gives it before --subcase
    // and a second copy is not needed.
    if (std::find(arguments.begin(), arguments.end(), "--exact") == arguments.end()) {
      arguments.emplace_back("--exact");
    }
    arguments.emplace_back("written::runs each subcase path once");
    const auto r = run(harness::registered_cases(), arguments);
    EXPECT_EQ(r.status, 0) << r.out;
    // PrintToString names the failing row by its arguments.
    EXPECT_EQ(registered_samples::events(), row.events) << ::testing::PrintToString(row.arguments);
  }
}

// A failure names its subcase's path; a fatal one, or an exception, ends
// that path alone, and the subcases after it still run.
TEST(Subcases, AFailureNamesItsPathAndStopsOnlyIt) {
  // After the exception and the fatal check, the case's log is expected to hold "after" alone.
  registered_samples::events().clear();
  EXPECT_EQ(failures_of("written::names the subcase of a failure"),
            "failure in written::names the subcase of a failure\n"
            "check failed: 1 == 2\n  left: 1\n right: 2\n  subcase: outer / checks\n"
            "at libs/harness/tests/written_samples.cpp:59\n"
            "check failed: 2 == 3\n  left: 2\n right: 3\n  subcase: outer / stops\n"
            "at libs/harness/tests/written_samples.cpp:62\n"
            "the case ended with an exception: std::runtime_error: boom\n"
            "  subcase: outer / throws\n");
  EXPECT_EQ(registered_samples::events(), std::vector<std::string>{"after"});
}

// A check of what is thrown passes for the type or one derived from it, and
// for a std::exception whose what() is the text; a failure names what was
// thrown instead, or that nothing was; a fatal one stops the case, and a
// warning lets it go on.
TEST(Exceptions, AreCheckedByTypeAndMessage) {
  registered_samples::events().clear();
  EXPECT_EQ(failures_of("written::checks what is thrown"),
            "failure in written::checks what is thrown\n"
            "check failed: `parse_port(\"0\")` throws with the message \"port 0 is too low\"\n"
            "  it threw std::out_of_range: \"port 0 is out of range\"\n"
            "at libs/harness/tests/written_samples.cpp:125\n"
            "check failed: `parse_port(\"x\")` throws std::out_of_range\n"
            "  it threw std::invalid_argument: stoi\n"
            "at libs/harness/tests/written_samples.cpp:126\n"
            "check failed: `parse_port(\"80\")` throws with the message \"port 80 is taken\"\n"
            "  it threw nothing\n  note: as root\n"
            "at libs/harness/tests/written_samples.cpp:127\n"
            "check failed: `parse_port(\"443\")` throws std::exception\n  it threw nothing\n"
            "at libs/harness/tests/written_samples.cpp:129\n"
            "\nwarnings of written::checks what is thrown\n"
            "check failed: `throw 7` throws with the message \"seven\"\n  it threw int\n"
            "at libs/harness/tests/written_samples.cpp:128\n");
  // This log is expected to be empty after the fatal check.
  EXPECT_TRUE(registered_samples::events().empty());
}

// A message given with << is shown with a failed check alone, written only
// then; a fatal check stops the case after its message is added.
TEST(Messages, AreAddedToTheFailedCheck) {
  registered_samples::events().clear();
  EXPECT_EQ(failures_of("written::adds messages to checks"),
            "failure in written::adds messages to checks\n"
            "check failed: width == 4\n  left: 3\n right: 4\n  note: the width of abc is 3\n"
            "at libs/harness/tests/written_samples.cpp:77\n"
            "check failed: width > 5\n  left: 3\n right: 5\n  note: too narrow: 3!\n"
            "at libs/harness/tests/written_samples.cpp:79\n"
            "check failed: width < 0\n  left: 3\n right: 0\n  note: stops here\n"
            "at libs/harness/tests/written_samples.cpp:80\n");
  EXPECT_TRUE(registered_samples::events().empty());
}

TEST(Messages, InScopeAreShownWithEachFailureWhileTheScopeLasts) {
  EXPECT_EQ(failures_of("written::shows what is in scope"),
            "failure in written::shows what is in scope\n"
            "check failed: row == 8\n  left: 7\n right: 8\n  info: reading a.txt\n"
            "  with: row := 7\n  with: row + 1 := 8\n"
            "at libs/harness/tests/written_samples.cpp:90\n"
            "check failed: row == 9\n  left: 7\n right: 9\n  info: reading a.txt\n"
            "at libs/harness/tests/written_samples.cpp:92\n");
}

// skip() reports the case as skipped with its reason, in every report,
// unless it failed before; a skipped case fails no run.
TEST(Skips, ReportTheCaseSkippedWithItsReason) {
  // One thread keeps the two cases apart in the output. Two of 24 are selected, so 22 are filtered
  // out. The skip counts neither as passed nor as failed, and the run's status 101 comes from the
  // case that failed before its skip.
  const auto r = run(harness::registered_cases(),
                     {"--test-threads", "1", "written::skips", "written::fails before"});
  EXPECT_EQ(r.status, 101) << r.out;
  for (const char* part : {"skipped written::skips without a network (no network)\n",
                           "FAILED  written::fails before it skips\n",
                           "0 passed, 1 failed, 0 ignored, 22 filtered out, 1 skipped"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\nin:\n" << r.out;
  }
  const auto tap = run(harness::registered_cases(),
                       {"--format", "tap", "--exact", "written::skips without a network"});
  EXPECT_EQ(tap.status, 0) << tap.out;
  // In TAP a skip is an "ok" line carrying the SKIP directive and its reason.
  EXPECT_NE(tap.out.find("ok 1 - written::skips without a network # SKIP no network\n"),
            std::string::npos)
      << tap.out;
  const auto json = run(harness::registered_cases(),
                        {"--format", "json", "--exact", "written::skips without a network"});
  // JSON marks the case as skipped and counts it in the totals.
  EXPECT_NE(json.out.find("\"outcome\":\"skipped\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"skipped\":1"), std::string::npos) << json.out;
}

// A failed warning is shown with its case, which passes.
TEST(Warnings, AreShownAndLetTheCasePass) {
  const auto r = run(harness::registered_cases(), {"--exact", "written::warns and passes"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("ok      written::warns and passes\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nwarnings of written::warns and passes\n"
                       "check failed: 1 == 2\n  left: 1\n right: 2\n  note: only a warning\nat "),
            std::string::npos)
      << r.out;
  // A warning about a condition that holds prints the condition negated, as !(true).
  EXPECT_NE(r.out.find("check failed: !(true)\nat "), std::string::npos) << r.out;
  // A warning that holds, such as "2 == 2", prints nothing.
  EXPECT_EQ(r.out.find("2 == 2"), std::string::npos) << r.out;
  const auto json = run(harness::registered_cases(),
                        {"--format", "json", "--exact", "written::warns and passes"});
  EXPECT_NE(json.out.find("\"outcome\":\"passed\""), std::string::npos) << json.out;
  // In JSON the case still passes, and its warnings are listed with their messages.
  EXPECT_NE(json.out.find("\"warnings\":[{\"message\":\"check failed: 1 == 2"), std::string::npos)
      << json.out;
}

}  // namespace
