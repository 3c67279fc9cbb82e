// What CI systems and tools ask of a run: the list of cases as JSON, a
// shard of the cases, and the cases' times.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run_support.hpp"
#include "slowest.hpp"
#include "vennastrel/harness/case.hpp"

namespace harness = vennastrel::harness;

namespace ci_samples {

// Empty bodies, so each of these passes; fails is not in kCases and is run only by the TAP test.
HARNESS_CASE(c1) {}
HARNESS_CASE(c2) {}
HARNESS_CASE(c3) {}
HARNESS_CASE(c4) {}
HARNESS_CASE(c5) {}
HARNESS_CASE(fails) {
  harness::fail("no");
}

}  // namespace ci_samples

namespace {

using harness::CaseDescriptor;
using harness::CaseKind;
using harness_test::run;

// Returns a copy with the kind replaced, so entries can be built inline in kCases.
constexpr CaseDescriptor of_kind(CaseDescriptor c, CaseKind kind) {
  c.kind = kind;
  return c;
}
// The reason "later" is what the pretty report shows after an ignored case's name.
constexpr CaseDescriptor ignored(CaseDescriptor c) {
  c.ignored = true;
  c.ignore_reason = "later";
  return c;
}

// Five cases in registry order: a unit, an integration and an ignored documentation case, then two
// with no kind; every listing and shard expectation below depends on this order and count.
const std::vector<CaseDescriptor> kCases{
    of_kind(HARNESS_ENTRY(ci_samples, c1), CaseKind::Unit),
    of_kind(HARNESS_ENTRY(ci_samples, c2), CaseKind::Integration),
    ignored(of_kind(HARNESS_ENTRY(ci_samples, c3), CaseKind::Documentation)),
    HARNESS_ENTRY(ci_samples, c4),
    HARNESS_ENTRY(ci_samples, c5),
};

// A trailing newline adds no empty line, since getline returns false at the end of input.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Appends --list, expects status 0 and returns the output a line each.
std::vector<std::string> listed(std::vector<std::string> arguments,
                                harness::RunContext context = harness_test::test_context()) {
  arguments.push_back("--list");
  const auto r = run(kCases, arguments, context);
  EXPECT_EQ(r.status, 0) << r.err;
  return lines(r.out);
}

TEST(Listing, JsonNamesFileLineIgnoredAndKind) {
  // Builds the exact JSON line the listing must print for one case, its line taken from the
  // descriptor's site.
  const auto line = [](const CaseDescriptor& c, const char* kind) {
    return "{\"name\":\"" + std::string(c.name) +
           "\",\"file\":\"libs/harness/tests/ci_test.cpp\",\"line\":" +
           std::to_string(c.site.start_line) + ",\"ignored\":" + (c.ignored ? "true" : "false") +
           ",\"kind\":\"" + kind + "\"}";
  };
  // Only c3 is ignored; c4 and c5, whose kind was never set, are listed as unclassified.
  EXPECT_EQ(
      listed({"--format", "json"}),
      (std::vector<std::string>{line(kCases[0], "unit"), line(kCases[1], "integration"),
                                line(kCases[2], "documentation"), line(kCases[3], "unclassified"),
                                line(kCases[4], "unclassified")}));
  // The plain list stays a name a line.
  EXPECT_EQ(listed({}),
            (std::vector<std::string>{"ci_samples::c1", "ci_samples::c2", "ci_samples::c3",
                                      "ci_samples::c4", "ci_samples::c5"}));
}

TEST(Shard, EveryNthCaseOfTheSelectionStartingWithTheKth) {
  // Over five cases, 1/2 takes positions 1, 3 and 5 and 2/2 positions 2 and 4.
  EXPECT_EQ(listed({"--shard", "1/2"}),
            (std::vector<std::string>{"ci_samples::c1", "ci_samples::c3", "ci_samples::c5"}));
  // With --skip c1 below, the selection is c2 to c5, and its second and fourth are c3 and c5.
  EXPECT_EQ(listed({"--shard=2/2"}),
            (std::vector<std::string>{"ci_samples::c2", "ci_samples::c4"}));
  // Of the selection: the filters choose first, the shard splits what they chose.
  EXPECT_EQ(listed({"--shard", "2/2", "--skip", "c1"}),
            (std::vector<std::string>{"ci_samples::c3", "ci_samples::c5"}));
  // 1/1 takes every case; 7/7 starts past the fifth case, so it lists nothing and still exits with
  // 0.
  EXPECT_EQ(listed({"--shard", "1/1"}).size(), kCases.size());
  EXPECT_EQ(listed({"--shard", "7/7"}), std::vector<std::string>());
}

TEST(Shard, TheShardsTogetherRunEveryCaseOnce) {
  // --include-ignored makes c3 run too, so every case of kCases has a case_finished event; the
  // names are gathered over all shards of one count.
  for (const std::size_t count : {1u, 2u, 3u, 5u, 8u}) {
    std::multiset<std::string> ran;
    std::size_t filtered_out = 0;
    // With 8 shards, shards 6 to 8 have no case, which the empty stderr check below covers.
    for (std::size_t k = 1; k <= count; ++k) {
      const auto shard = std::to_string(k) + "/" + std::to_string(count);
      const auto r = run(kCases, {"--shard", shard, "--include-ignored", "--format", "json"});
      EXPECT_EQ(r.status, 0) << shard << "\n" << r.out << r.err;
      for (const auto& line : lines(r.out)) {
        const std::string prefix = "{\"event\":\"case_finished\",\"name\":\"";
        if (line.starts_with(prefix)) {
          // The name runs from just after the prefix to the next quote.
          ran.insert(line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size()));
        }
        const auto at = line.find("\"filtered_out\":");
        // 15 is the length of "filtered_out" with its quotes and colon, so stoul starts at the
        // number and stops at its first non-digit.
        if (at != std::string::npos) filtered_out += std::stoul(line.substr(at + 15));
      }
      // An empty shard is no empty selection: nothing to warn of.
      EXPECT_EQ(r.err, "") << shard;
    }
    std::multiset<std::string> every;
    for (const auto& c : kCases) every.emplace(c.name);
    EXPECT_EQ(ran, every) << count << " shards";
    // Each shard counts the others' cases as filtered out.
    EXPECT_EQ(filtered_out, (count - 1) * kCases.size()) << count << " shards";
  }
}

TEST(Shard, BadValuesAreErrorsInTheParsersForm) {
  struct Row {
    const char* value;
    const char* cause;
  };
  // "1/2/3" is split at its first slash, so N is "2/3" and fails as a whole number; 1000001 is one
  // above the largest N.
  const Row rows[] = {
      {"2", "expected K/N"},
      {"0/2", "in K: too small; the minimum is 1 shard"},
      {"3/2", "K is beyond N; the shards are 1/2 to 2/2"},
      {"1/0", "in N: too small; the minimum is 1 shard"},
      {"a/2", "in K: expected a whole number"},
      {"1/", "in N: expected a whole number"},
      {"1/1000001", "in N: too large; the maximum is 1000000 shards"},
      {"1/2/3", "in N: expected a whole number"},
  };
  for (const auto& row : rows) {
    const auto r = run(kCases, {"--shard", row.value, "--list"});
    // A bad value ends the run with status 101 before --list prints anything.
    EXPECT_EQ(r.status, 101) << row.value;
    EXPECT_EQ(r.out, "") << row.value;
    EXPECT_EQ(r.err, "error: invalid value \"" + std::string(row.value) +
                         "\" for '--shard <K/N>': " + row.cause +
                         "\n\nFor more information, try '--help'.\n");
  }
}

// An empty string leaves the variable unset for the run.
harness::RunContext environment(const char* index, const char* total) {
  auto context = harness_test::test_context();
  context.shard_index = index;
  context.total_shards = total;
  return context;
}

// The environment's 2/2 lists c2 and c4; --shard 1/2 on the line replaces it.
TEST(Shard, FromTheEnvironmentUnlessTheLineNamesOne) {
  EXPECT_EQ(listed({}, environment("2", "2")),
            (std::vector<std::string>{"ci_samples::c2", "ci_samples::c4"}));
  EXPECT_EQ(listed({"--shard", "1/2"}, environment("2", "2")),
            (std::vector<std::string>{"ci_samples::c1", "ci_samples::c3", "ci_samples::c5"}));
  // The line wins even over a wrong environment.
  EXPECT_EQ(listed({"--shard", "1/1"}, environment("x", "")).size(), kCases.size());
  // Both variables empty: no shard, so every case is listed.
  EXPECT_EQ(listed({}, environment("", "")).size(), kCases.size());
}

TEST(Shard, BadEnvironmentIsAnErrorInTheParsersForm) {
  struct Row {
    const char* index;
    const char* total;
    const char* message;
  };
  // The two values are joined as "K/N" before parsing, so an index of "1/2" with a total of "2"
  // reads as "1/2/2" and fails in N.
  const Row rows[] = {
      {"3", "2",
       "invalid value \"3/2\" for 'HARNESS_SHARD_INDEX/HARNESS_TOTAL_SHARDS': K is beyond N; the "
       "shards are 1/2 to 2/2"},
      {"0", "2",
       "invalid value \"0/2\" for 'HARNESS_SHARD_INDEX/HARNESS_TOTAL_SHARDS': in K: too small; "
       "the minimum is 1 shard"},
      {"1/2", "2",
       "invalid value \"1/2/2\" for 'HARNESS_SHARD_INDEX/HARNESS_TOTAL_SHARDS': in N: expected a "
       "whole number"},
      {"1", "", "HARNESS_SHARD_INDEX is set but HARNESS_TOTAL_SHARDS is not; a shard needs both"},
      {"", "4", "HARNESS_TOTAL_SHARDS is set but HARNESS_SHARD_INDEX is not; a shard needs both"},
  };
  for (const auto& row : rows) {
    const auto r = run(kCases, std::vector<std::string>(), environment(row.index, row.total));
    EXPECT_EQ(r.status, 101) << row.message;
    EXPECT_EQ(r.out, "");
    // A value is judged as --shard's is; a missing variable has no value to show, but the usage.
    const bool missing = std::string_view(row.index).empty() || std::string_view(row.total).empty();
    EXPECT_EQ(r.err, "error: " + std::string(row.message) +
                         (missing ? "\n\nUsage: runner [OPTIONS] [FILTER]..." : "") +
                         "\n\nFor more information, try '--help'.\n");
  }
}

// A folder of the test's own for the files a runner names, removed after it.
struct Scratch {
  // Made in the constructor, so the path member must be initialized before this body runs, which
  // its default member initializer ensures.
  Scratch() { std::filesystem::create_directories(path); }
  // Removes whatever the run wrote into the folder along with it.
  ~Scratch() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  // The process id and the test's name keep tests and concurrent test processes out of each
  // other's folders.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("harness-ci-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  // Reads the whole file; a file that cannot be opened reads as empty.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cases a JUnit report names, as "classname::name".
std::vector<std::string> junit_cases(const std::string& xml) {
  std::vector<std::string> names;
  const std::string open = "<testcase classname=\"";
  // Each testcase element must have classname before name: name_at searches from the end of the
  // classname value, and 6 is the length of name=".
  for (auto at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const auto classname_end = xml.find('"', at + open.size());
    const auto name_at = xml.find("name=\"", classname_end) + 6;
    names.push_back(xml.substr(at + open.size(), classname_end - at - open.size()) +
                    "::" + xml.substr(name_at, xml.find('"', name_at) - name_at));
  }
  return names;
}

// As a test runner starts one process a shard: the index from 0, a status file
// to touch, the JUnit report's file and a file that lasts while the run does.
TEST(RunnerProtocol, TheShardsRunEveryCaseOnceAndWriteTheirFiles) {
  // Both numberings count from 0, so index i of count names --shard's i+1 of count; each shard
  // runs in a scratch folder of its own.
  for (const bool gtest_names : {false, true}) {
    for (const std::size_t count : {1u, 2u, 3u, 7u}) {
      std::multiset<std::string> ran;
      for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE((gtest_names ? "GTEST_ " : "TEST_ ") + std::to_string(i) + " of " +
                     std::to_string(count));
        const Scratch scratch;
        auto context = harness_test::test_context();
        (gtest_names ? context.gtest_shard_index : context.test_shard_index) = std::to_string(i);
        (gtest_names ? context.gtest_total_shards : context.test_total_shards) =
            std::to_string(count);
        context.shard_status_file = scratch.file("status");
        context.xml_output_file = scratch.file("test.xml");
        context.premature_exit_file = scratch.file("premature");
        // --include-ignored so the ignored c3 also appears in a report and the union below can
        // equal kCases.
        const auto r = run(kCases, {"--include-ignored"}, context);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // The status file must exist after the run, the file the runner touches to show it knows
        // of sharding.
        EXPECT_TRUE(std::filesystem::exists(context.shard_status_file));
        // A run that ends as it should removes the file.
        EXPECT_FALSE(std::filesystem::exists(context.premature_exit_file));
        const auto xml = file_text(context.xml_output_file);
        // The JUnit report must be finished with its closing element, not cut off.
        EXPECT_TRUE(xml.ends_with("</testsuites>\n")) << xml;
        for (auto& name : junit_cases(xml)) ran.insert(std::move(name));
      }
      std::multiset<std::string> every;
      for (const auto& c : kCases) every.emplace(c.name);
      // Over all shards of a count, each case is named in exactly one report.
      EXPECT_EQ(ran, every) << count << " shards";
    }
  }
}

harness::RunContext shard_environment(const char* harness_pair, const char* test_pair,
                                      const char* gtest_pair) {
  auto context = harness_test::test_context();
  // Each non-empty "I/N" is split at its first slash into one pair's index and total; an empty
  // argument leaves that pair unset.
  const auto set = [](const char* pair, std::string& index, std::string& total) {
    const std::string_view text(pair);
    if (text.empty()) return;
    index = text.substr(0, text.find('/'));
    total = text.substr(text.find('/') + 1);
  };
  set(harness_pair, context.shard_index, context.total_shards);
  set(test_pair, context.test_shard_index, context.test_total_shards);
  set(gtest_pair, context.gtest_shard_index, context.gtest_total_shards);
  return context;
}

TEST(RunnerProtocol, TheLineThenHarnessThenTestThenGtestPairsNameTheShard) {
  const std::vector<std::string> first{"ci_samples::c1", "ci_samples::c3", "ci_samples::c5"};
  const std::vector<std::string> second{"ci_samples::c2", "ci_samples::c4"};
  // The TEST pair counts from 0, so its 1/2 names --shard's 2/2; the GTEST pair's 0/2 names 1/2.
  EXPECT_EQ(listed({}, shard_environment("", "1/2", "")), second);
  EXPECT_EQ(listed({}, shard_environment("", "", "0/2")), first);
  // Pairs that agree, each in its own numbering.
  EXPECT_EQ(listed({}, shard_environment("2/2", "1/2", "1/2")), second);
  // The line wins over every pair, even wrong or disagreeing ones.
  EXPECT_EQ(listed({"--shard", "1/2"}, shard_environment("2/2", "x/2", "0/3")), first);
}

TEST(RunnerProtocol, BadOrDisagreeingPairsAreErrorsInTheParsersForm) {
  struct Row {
    const char* harness_pair;
    const char* test_pair;
    const char* gtest_pair;
    const char* message;
  };
  // The pairs that count from 0 word their errors with index and total instead of K and N: 2/2 is
  // beyond the shards 0 to 1. Disagreement is judged in --shard's numbering, where the TEST pair's
  // 1/2 is 2/2 and differs from the harness pair's 1/2.
  const Row rows[] = {
      {"", "2/2", "",
       "invalid value \"2/2\" for 'TEST_SHARD_INDEX/TEST_TOTAL_SHARDS': the index is beyond the "
       "total; the shards are 0 to 1"},
      {"", "", "-1/2",
       "invalid value \"-1/2\" for 'GTEST_SHARD_INDEX/GTEST_TOTAL_SHARDS': in the index: too "
       "small; the minimum is 0 shards"},
      {"", "0/0", "",
       "invalid value \"0/0\" for 'TEST_SHARD_INDEX/TEST_TOTAL_SHARDS': in the total: too "
       "small; the minimum is 1 shard"},
      // A wrong pair is an error even where an earlier pair names the shard.
      {"1/2", "0/x", "",
       "invalid value \"0/x\" for 'TEST_SHARD_INDEX/TEST_TOTAL_SHARDS': in the total: expected "
       "a whole number"},
      {"1/2", "1/2", "",
       "HARNESS_SHARD_INDEX=1 HARNESS_TOTAL_SHARDS=2 and TEST_SHARD_INDEX=1 TEST_TOTAL_SHARDS=2 "
       "name different shards (1/2 and 2/2 of --shard's); set one pair, or both to the same "
       "shard"},
      {"", "0/3", "0/2",
       "TEST_SHARD_INDEX=0 TEST_TOTAL_SHARDS=3 and GTEST_SHARD_INDEX=0 GTEST_TOTAL_SHARDS=2 name "
       "different shards (1/3 and 1/2 of --shard's); set one pair, or both to the same shard"},
  };
  for (const auto& row : rows) {
    const auto r = run(kCases, std::vector<std::string>(),
                       shard_environment(row.harness_pair, row.test_pair, row.gtest_pair));
    EXPECT_EQ(r.status, 101) << row.message;
    EXPECT_EQ(r.out, "");
    // True for the missing or disagreeing pairs, whose messages do not begin with "invalid value";
    // those show the usage line too.
    const bool bare = std::string_view(row.message).find("invalid value") != 0;
    EXPECT_EQ(r.err, "error: " + std::string(row.message) +
                         (bare ? "\n\nUsage: runner [OPTIONS] [FILTER]..." : "") +
                         "\n\nFor more information, try '--help'.\n");
  }
}

TEST(RunnerProtocol, TheFilterAndTheReportFileGiveWayToTheLine) {
  auto context = harness_test::test_context();
  // test_only selects cases as a filter would; a name on the line replaces it, so only c2 is
  // listed next.
  context.test_only = "c4";
  EXPECT_EQ(listed({}, context), std::vector<std::string>{"ci_samples::c4"});
  context = harness_test::test_context();
  context.test_only = "c4";
  EXPECT_EQ(listed({"c2"}, context), std::vector<std::string>{"ci_samples::c2"});

  const Scratch scratch;
  context = harness_test::test_context();
  context.xml_output_file = scratch.file("runner.xml");
  // With --junit on the line, the runner's XML file is never made, not even empty.
  const auto r = run(kCases, {"--junit", scratch.file("line.xml"), "c1"}, context);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(junit_cases(file_text(scratch.file("line.xml"))),
            std::vector<std::string>{"ci_samples::c1"});
  EXPECT_FALSE(std::filesystem::exists(context.xml_output_file));
}

TEST(RunnerProtocol, AFileThatCannotBeMadeFailsTheRunBeforeAnyCase) {
  const Scratch scratch;
  // Its parent directory does not exist, so making the file fails with ENOENT.
  const std::string nowhere = scratch.file("missing/file");
  auto context = harness_test::test_context();
  context.shard_status_file = nowhere;
  auto r = run(kCases, {"--format", "terse"}, context);
  // Status 101 and nothing on stdout: the failure stops the run before any case starts.
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: could not touch the shard status file \"" + nowhere +
                       "\": No such file or directory\n");
  context = harness_test::test_context();
  context.premature_exit_file = nowhere;
  r = run(kCases, {"--format", "terse"}, context);
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: could not create the premature exit file \"" + nowhere +
                       "\": No such file or directory\n");
}

// "NAME (S s)" read back from a pretty line; false when it has no time.
bool timed_line(const std::string& line, std::string& name, double& seconds) {
  // The last " (" is taken, so parentheses inside a name do not move it. 8 is the width of the "ok
  // " prefix.
  const auto open = line.rfind(" (");
  if (open == std::string::npos || !line.ends_with(" s)")) return false;
  name = line.substr(8, open - 8);
  seconds = std::stod(line.substr(open + 2));
  return true;
}

TEST(Durations, OnEachPrettyLineWhenAskedFor) {
  const auto plain = run(kCases, {"--test-threads", "1"});
  // Without --durations the pretty line ends at the name, with no time.
  EXPECT_TRUE(plain.out.find("ok      ci_samples::c1\n") != std::string::npos) << plain.out;

  const auto r = run(kCases, {"--test-threads", "1", "--durations"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> timed;
  for (const auto& line : lines(r.out)) {
    std::string name;
    double seconds = -1;
    // The ignored line ends with "(later)", not " s)", so it would also fail timed_line; it is
    // matched first to check its text.
    if (line.starts_with("ignored ")) {
      EXPECT_EQ(line, "ignored ci_samples::c3 (later)");  // it did not run: no time
    } else if (timed_line(line, name, seconds)) {
      EXPECT_GE(seconds, 0) << line;
      EXPECT_TRUE(line.starts_with("ok      ")) << line;
      timed.push_back(name);
    }
  }
  // With one thread the timed lines come in registry order, without the ignored c3.
  EXPECT_EQ(timed, (std::vector<std::string>{"ci_samples::c1", "ci_samples::c2", "ci_samples::c4",
                                             "ci_samples::c5"}))
      << r.out;
}

// The names under "cases by time, slowest first:", checked to be in that order.
std::vector<std::string> slowest_listed(const std::string& out, const std::string& indent) {
  const auto all = lines(out);
  std::vector<std::string> names;
  auto line = std::find_if(all.begin(), all.end(),
                           [](const std::string& l) { return l.ends_with("slowest first:"); });
  // Starting above any real time lets the first line pass the ordering check.
  double previous = 1e300;
  if (line == all.end()) return names;
  for (++line; line != all.end() && line->starts_with(indent); ++line) {
    const auto rest = line->substr(indent.size());
    // Each line is the seconds, " s  " and then the name, so 4 is the length of the separator.
    const auto end = rest.find(" s  ");
    if (end == std::string::npos) break;
    const double seconds = std::stod(rest.substr(0, end));
    EXPECT_LE(seconds, previous) << out;
    previous = seconds;
    names.push_back(rest.substr(end + 4));
  }
  return names;
}

TEST(Durations, TheSlowestCasesAreNamedAtTheEndOfEveryReport) {
  const std::vector<std::string> ran{"ci_samples::c1", "ci_samples::c2", "ci_samples::c4",
                                     "ci_samples::c5"};
  // Checks that each named case ran and none is named twice, and returns how many were named.
  const auto names_of = [&](const std::vector<std::string>& arguments, const std::string& indent) {
    const auto r = run(kCases, arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    auto names = slowest_listed(r.out, indent);
    for (const auto& name : names) {
      EXPECT_NE(std::find(ran.begin(), ran.end(), name), ran.end()) << name << "\n" << r.out;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << r.out;
    return names.size();
  };
  EXPECT_EQ(names_of({"--report-slowest", "2"}, "  "), 2u);
  EXPECT_EQ(names_of({"--report-slowest", "2", "-q"}, "  "), 2u);
  // The TAP report puts the list in comment lines, indented after "#".
  EXPECT_EQ(names_of({"--report-slowest", "2", "--format", "tap"}, "#   "), 2u);
  // More than ran: every case that ran, none that was ignored.
  EXPECT_EQ(names_of({"--report-slowest", "100"}, "  "), ran.size());
  // The terse report has no line to show a time on: --durations lists them all.
  EXPECT_EQ(names_of({"--durations", "-q"}, "  "), ran.size());
  EXPECT_EQ(names_of({}, "  "), 0u);

  const auto json = run(kCases, {"--report-slowest", "3", "--format", "json"});
  const auto all = lines(json.out);
  ASSERT_GE(all.size(), 2u);
  // The slowest event is the line before run_finished; its braces are one for the event and one
  // for each of the 3 cases, so 4 in all.
  const auto& slowest = all[all.size() - 2];
  EXPECT_TRUE(slowest.starts_with("{\"event\":\"slowest\",\"cases\":[{\"name\":\"ci_samples::c"))
      << json.out;
  EXPECT_EQ(std::count(slowest.begin(), slowest.end(), '{'), 4) << slowest;
  EXPECT_TRUE(all.back().starts_with("{\"event\":\"run_finished\"")) << json.out;

  // 0 is rejected as a value of --report-slowest, with the same message form as --shard's.
  const auto bad = run(kCases, {"--report-slowest", "0"});
  EXPECT_EQ(bad.status, 101);
  EXPECT_EQ(bad.err,
            "error: invalid value \"0\" for '--report-slowest <N>': too small; the minimum is 1 "
            "case\n\nFor more information, try '--help'.\n");
}

TEST(Durations, EveryTapPointHasItsTime) {
  const auto r = run(kCases, {"--format", "tap", "--test-threads", "1"});
  const auto all = lines(r.out);
  std::size_t points = 0, times = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // A passing point not marked SKIP is followed by a YAML block whose first field is
    // duration_ms; # SKIP leaves out the ignored c3, so four points remain.
    if (all[i].starts_with("ok ") && all[i].find("# SKIP") == std::string::npos) {
      ++points;
      ASSERT_LT(i + 2, all.size());
      EXPECT_EQ(all[i + 1], "  ---");
      if (all[i + 2].starts_with("  duration_ms: ")) ++times;
    }
  }
  EXPECT_EQ(points, 4u) << r.out;
  EXPECT_EQ(times, 4u) << r.out;
  const std::vector<CaseDescriptor> failing{HARNESS_ENTRY(ci_samples, fails)};
  // A failing point also carries its time in the same block.
  const auto failed = run(failing, {"--format", "tap"});
  EXPECT_NE(failed.out.find("not ok 1 - ci_samples::fails\n  ---\n  duration_ms: "),
            std::string::npos)
      << failed.out;
}

// The slowest runs by a fixed clock: the order the list keeps.
TEST(SlowestCases, KeepsTheSlowestInOrderAndTiesByFinish) {
  struct Row {
    std::size_t limit;
    std::vector<double> seconds;  // of registry indices 0, 1, 2, ... as they finish
    std::vector<std::size_t> expected;
  };
  // With limit 2, times 0.1, 0.3 and 0.2 keep indices 1 and 2, slowest first. With three times of
  // 0.5 and a limit of 3, 0.1 is dropped and the ties stay in finishing order 0, 1, 3. With limit
  // 1 and two times of 0.2, the later one is dropped, leaving 0.
  const Row rows[] = {
      {2, {0.1, 0.3, 0.2}, {1, 2}},
      {5, {0.1, 0.3, 0.2}, {1, 2, 0}},
      {3, {0.5, 0.5, 0.1, 0.5}, {0, 1, 3}},  // equal times: the first to finish first
      {1, {0.2, 0.2}, {0}},
      {1, {}, {}},
  };
  for (const auto& row : rows) {
    harness::SlowestCases slowest(row.limit);
    const auto result = [](std::size_t index, harness::Outcome outcome, double seconds) {
      harness::CaseResult r;
      r.index = index;
      r.outcome = outcome;
      r.seconds = seconds;
      return r;
    };
    for (std::size_t i = 0; i < row.seconds.size(); ++i) {
      slowest.add(result(i, harness::Outcome::Passed, row.seconds[i]));
    }
    // An ignored result with a large time is added last and must not appear in any row's list.
    slowest.add(result(99, harness::Outcome::Ignored, 9));
    std::vector<std::size_t> indices;
    for (const auto& timed : slowest.take()) indices.push_back(timed.index);
    EXPECT_EQ(indices, row.expected) << row.limit;
  }
}

}  // namespace
