// The harness run on small registries of sample cases.
#include "harness/runner.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "harness/case.hpp"
#include "harness/check.hpp"

namespace samples {

std::mutex started_mutex;
std::vector<std::string> started;
void record(const char* name) {
  const std::lock_guard lock(started_mutex);
  started.emplace_back(name);
}

HARNESS_CASE(passes) {
  record("passes");
}
HARNESS_CASE(fails_check) {
  record("fails_check");
  harness::check_eq(std::size_t{2}, std::size_t{1});
}
HARNESS_CASE(throws_runtime_error) {
  record("throws_runtime_error");
  throw std::runtime_error("disk on fire");
}
HARNESS_CASE(throws_int) {
  throw 42;
}
HARNESS_CASE(never_runs) {
  harness::fail("an ignored case ran");
}
HARNESS_CASE(fails_as_expected) {
  harness::fail("boom: expected");
}

// Two cases that pass only when they run at the same time.
std::atomic<int> arrived{0};
void meet() {
  ++arrived;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (arrived.load() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  HARNESS_ASSERT(arrived.load() >= 2);
}
HARNESS_CASE(meets_left) {
  meet();
}
HARNESS_CASE(meets_right) {
  meet();
}

// A case that blocks until the test lets it go, long after its time limit.
std::mutex gate_mutex;
std::condition_variable gate_changed;
bool gate_open = false;
HARNESS_CASE(blocks) {
  record("blocks");
  std::unique_lock lock(gate_mutex);
  gate_changed.wait(lock, [] { return gate_open; });
}
void open_gate() {
  {
    const std::lock_guard lock(gate_mutex);
    gate_open = true;
  }
  gate_changed.notify_all();
}
HARNESS_CASE(a1) {
  record("a1");
}
HARNESS_CASE(a2) {
  record("a2");
}
HARNESS_CASE(a3) {
  record("a3");
}
HARNESS_CASE(a4) {
  record("a4");
}
HARNESS_CASE(a5) {
  record("a5");
}
HARNESS_CASE(a6) {
  record("a6");
}

}  // namespace samples

namespace {

using harness::CaseDescriptor;
using harness::ExpectFailure;

CaseDescriptor ignored(CaseDescriptor c, std::string_view reason) {
  c.ignored = true;
  c.ignore_reason = reason;
  return c;
}
CaseDescriptor expecting(CaseDescriptor c, std::string_view message) {
  c.expect_failure = ExpectFailure::Yes;
  c.expected_message = message;
  return c;
}

const std::vector<CaseDescriptor> kMixed{
    HARNESS_ENTRY(samples, fails_check),
    ignored(HARNESS_ENTRY(samples, never_runs), "slow"),
    HARNESS_ENTRY(samples, passes),
    HARNESS_ENTRY(samples, throws_runtime_error),
};

struct Run {
  int status;
  std::string out;
  std::string err;
};

std::string read_back(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

Run run(const std::vector<CaseDescriptor>& cases, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "runner");
  harness::RunContext context;
  context.out = std::tmpfile();
  context.err = std::tmpfile();
  context.processors = 4;
  samples::started.clear();
  const int status = harness::run(cases, arguments, context);
  return {status, read_back(context.out), read_back(context.err)};
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Runner, ReportsEachOutcomeFailuresAndSummary) {
  const auto r = run(kMixed, {});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "running 4 cases on up to 4 threads\n")) << r.out;
  EXPECT_TRUE(has(r.out, "ok      samples::passes\n")) << r.out;
  EXPECT_TRUE(has(r.out, "FAILED  samples::fails_check\n")) << r.out;
  EXPECT_TRUE(has(r.out, "ignored samples::never_runs (slow)\n")) << r.out;
  EXPECT_TRUE(has(r.out,
                  "\nfailure in samples::fails_check\nassertion `left == right` failed\n  left: 2\n"
                  " right: 1\nat libs/harness/tests/runner_test.cpp:"))
      << r.out;
  EXPECT_TRUE(has(r.out,
                  "failure in samples::throws_runtime_error\n"
                  "the case ended with an exception: disk on fire\n"))
      << r.out;
  EXPECT_TRUE(
      has(r.out, "\nresult: FAILED; 1 passed, 2 failed, 1 ignored, 0 filtered out; finished in "))
      << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(Runner, AllPassingExitsZeroAndNoneSelectedToo) {
  EXPECT_EQ(run(kMixed, {"passes"}).status, 0);
  const auto none = run(kMixed, {"nothing-matches"});
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(has(none.out, "0 passed, 0 failed, 0 ignored, 4 filtered out")) << none.out;
}

TEST(Runner, FiltersExactAndSkip) {
  const auto listing = [](std::vector<std::string> arguments) {
    arguments.push_back("--list");
    return run(kMixed, arguments).out;
  };
  EXPECT_EQ(listing({}),
            "samples::fails_check\nsamples::never_runs\nsamples::passes\n"
            "samples::throws_runtime_error\n");
  EXPECT_EQ(listing({"fails", "passes"}), "samples::fails_check\nsamples::passes\n");
  EXPECT_EQ(listing({"--exact", "passes"}), "");
  EXPECT_EQ(listing({"--exact", "samples::passes"}), "samples::passes\n");
  EXPECT_EQ(listing({"--skip", "throws", "--skip=fails"}),
            "samples::never_runs\nsamples::passes\n");
  EXPECT_EQ(listing({"--ignored"}), "samples::never_runs\n");
  EXPECT_EQ(run(kMixed, {"--list"}).status, 0);
  EXPECT_TRUE(samples::started.empty());
}

TEST(Runner, StartsCasesInRegistryOrder) {
  const auto r = run(kMixed, {"--test-threads", "1", "--include-ignored", "--skip", "never"});
  EXPECT_EQ(samples::started,
            (std::vector<std::string>{"fails_check", "passes", "throws_runtime_error"}));
  EXPECT_TRUE(has(r.out, "0 ignored, 1 filtered out")) << r.out;
}

TEST(Runner, IgnoredCasesRunOnRequest) {
  const auto r = run(kMixed, {"--ignored"});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "FAILED  samples::never_runs")) << r.out;
  EXPECT_TRUE(has(r.out, "an ignored case ran")) << r.out;
}

TEST(Runner, CasesRunConcurrently) {
  samples::arrived = 0;
  const std::vector<CaseDescriptor> pair{HARNESS_ENTRY(samples, meets_left),
                                         HARNESS_ENTRY(samples, meets_right)};
  const auto r = run(pair, {"--test-threads", "8"});
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST(Runner, MoreThreadsThanCases) {
  const auto r = run(kMixed, {"--test-threads", "64"});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "1 passed, 2 failed, 1 ignored, 0 filtered out")) << r.out;
}

TEST(Runner, ExpectedFailures) {
  const std::vector<CaseDescriptor> cases{
      expecting(HARNESS_ENTRY(samples, fails_as_expected), ""),
      expecting(HARNESS_ENTRY(samples, fails_check), "left: 2"),
      expecting(HARNESS_ENTRY(samples, throws_runtime_error), "on fire"),
  };
  EXPECT_EQ(run(cases, {}).status, 0);

  const std::vector<CaseDescriptor> wrong{
      expecting(HARNESS_ENTRY(samples, passes), ""),
      expecting(HARNESS_ENTRY(samples, fails_as_expected), "something else"),
  };
  const auto r = run(wrong, {});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "the case returned, but was expected to fail\n")) << r.out;
  EXPECT_TRUE(has(r.out,
                  "the case failed, but not with the expected message\n"
                  "  expected it to contain: \"something else\"\n"
                  "  message: \"boom: expected\"\n"))
      << r.out;
}

TEST(Runner, ExceptionsOfAnyTypeAreFailures) {
  const std::vector<CaseDescriptor> cases{HARNESS_ENTRY(samples, throws_int)};
  const auto r = run(cases, {});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "the case ended with an exception of unknown type")) << r.out;
}

TEST(Runner, QuietReportIsOneCharacterPerCase) {
  const auto r = run(kMixed, {"-q", "--test-threads=1"});
  EXPECT_TRUE(has(r.out, "\nFi.F\n")) << r.out;
}

TEST(Runner, ColourOnRequest) {
  EXPECT_TRUE(has(run(kMixed, {"--color", "always", "passes"}).out, "\x1b[32mok     \x1b[0m"));
  EXPECT_FALSE(has(run(kMixed, {"--color=never", "passes"}).out, "\x1b["));
}

TEST(Runner, HelpPrintsUsageAndExitsZero) {
  for (const auto* flag : {"-h", "--help"}) {
    const auto r = run(kMixed, {flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "Usage: runner [OPTIONS] [FILTER]...\n")) << r.out;
    EXPECT_TRUE(has(r.out, "--test-threads <N>")) << r.out;
    EXPECT_TRUE(samples::started.empty());
  }
}

TEST(Runner, BadOptionsAreHarnessErrors) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--bogus"},
                                                    {"--test-threads", "0"},
                                                    {"--test-threads", "x"},
                                                    {"--color", "sometimes"},
                                                    {"--ignored", "--include-ignored"},
                                                    {"--test-threads"}}) {
    const auto r = run(kMixed, arguments);
    EXPECT_EQ(r.status, 101) << arguments[0];
    EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(samples::started.empty());
  }
}

const std::vector<CaseDescriptor> kSix{
    HARNESS_ENTRY(samples, a1), HARNESS_ENTRY(samples, a2), HARNESS_ENTRY(samples, a3),
    HARNESS_ENTRY(samples, a4), HARNESS_ENTRY(samples, a5), HARNESS_ENTRY(samples, a6),
};

std::vector<std::string> start_order(std::vector<std::string> arguments) {
  arguments.insert(arguments.end(), {"--test-threads", "1"});
  run(kSix, arguments);
  return samples::started;
}

TEST(Runner, ShuffleIsRepeatableBySeed) {
  const auto first = start_order({"--shuffle-seed", "7"});
  EXPECT_EQ(start_order({"--shuffle-seed", "7"}), first);
  EXPECT_NE(start_order({"--shuffle-seed", "8"}), first);
  EXPECT_EQ(start_order({}), (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5", "a6"}));
  const auto r = run(kSix, {"--shuffle-seed", "7"});
  EXPECT_TRUE(has(r.out, "shuffled with seed 7\n")) << r.out;
  const auto random = run(kSix, {"--shuffle"});
  EXPECT_TRUE(has(random.out, "shuffled with seed ")) << random.out;
}

TEST(Runner, RepeatRunsEveryCaseAgain) {
  const auto r = run(kMixed, {"--repeat", "3", "passes"});
  EXPECT_EQ(samples::started, (std::vector<std::string>{"passes", "passes", "passes"}));
  EXPECT_TRUE(has(r.out, "running 3 cases")) << r.out;
  EXPECT_TRUE(has(r.out, "3 passed, 0 failed")) << r.out;
}

TEST(Runner, FailFastStartsNothingAfterAFailure) {
  const auto r = run(kMixed, {"--fail-fast", "--test-threads", "1"});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(samples::started, std::vector<std::string>{"fails_check"});
  EXPECT_TRUE(has(r.out, "0 passed, 1 failed, 0 ignored, 0 filtered out, 3 not run")) << r.out;
}

TEST(Runner, FailFastLetsRunningCasesFinish) {
  samples::gate_open = false;
  const std::vector<CaseDescriptor> cases{HARNESS_ENTRY(samples, blocks),
                                          HARNESS_ENTRY(samples, fails_check),
                                          HARNESS_ENTRY(samples, passes)};
  std::thread opener([] {
    // The failure is reported while the blocking case still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    samples::open_gate();
  });
  const auto r = run(cases, {"--fail-fast", "--test-threads", "2"});
  opener.join();
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "ok      samples::blocks\n")) << r.out;
  EXPECT_TRUE(has(r.out, "1 passed, 1 failed, 0 ignored, 0 filtered out, 1 not run")) << r.out;
}

TEST(Runner, TimeoutFailsAHungCaseAndTheOthersGoOn) {
  samples::gate_open = false;
  const std::vector<CaseDescriptor> cases{HARNESS_ENTRY(samples, blocks),
                                          HARNESS_ENTRY(samples, passes)};
  const auto r = run(cases, {"--timeout", "0.2", "--test-threads", "1"});
  samples::open_gate();  // lets the abandoned case end; the run did not wait for it
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "FAILED  samples::blocks\n")) << r.out;
  EXPECT_TRUE(has(r.out, "ok      samples::passes\n")) << r.out;
  EXPECT_TRUE(has(r.out, "failure in samples::blocks\ntimed out after 0.2 s\n")) << r.out;
  EXPECT_TRUE(has(r.out, "1 passed, 1 failed")) << r.out;
}

TEST(Runner, EmptySelectionWarnsAndPasses) {
  const auto r = run(kMixed, {"nothing", "--skip", "x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "warning: no case was selected, filters \"nothing\", skipped \"x\"\n");
  EXPECT_EQ(run(kMixed, {"--exact", "passes"}).err,
            "warning: no case was selected, names \"passes\"\n");
  EXPECT_EQ(run(kMixed, {"passes"}).err, "");
}

TEST(Runner, HelpIsGroupedAndStatesTheStatuses) {
  const auto r = run(kMixed, {"--help"});
  for (const char* part : {"Selection:\n", "Execution:\n", "Output:\n", "--format <FORMAT>",
                           "- tap:", "[default: pretty]", "--junit <PATH>", "--timeout <SECONDS>",
                           "Exit status: 0 when every selected case passed"}) {
    EXPECT_TRUE(has(r.out, part)) << part;
  }
  EXPECT_LT(r.out.find("Selection:"), r.out.find("Execution:"));
  EXPECT_LT(r.out.find("Execution:"), r.out.find("Output:"));
}

TEST(Runner, FailedWriteOfTheReportIsAnError) {
  harness::RunContext context;
  context.out = std::fopen("/dev/full", "w");
  ASSERT_NE(context.out, nullptr);
  context.err = std::tmpfile();
  const std::vector<std::string> arguments{"runner", "passes"};
  EXPECT_EQ(harness::run(kMixed, arguments, context), 101);
  std::fclose(context.out);
  EXPECT_TRUE(read_back(context.err).starts_with("error: could not write the report"));
}

}  // namespace
