// The harness run on small registries of sample cases.
#include "vennastrel/harness/runner.hpp"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "run_support.hpp"
#include "vennastrel/diagnostic/utf8.hpp"
#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/check.hpp"

namespace harness = vennastrel::harness;
namespace diagnostic = vennastrel::diagnostic;

namespace samples {

// A failure bound for every handshake below, never a time anything is expected to take.
constexpr auto kDeadline = std::chrono::seconds(60);

// Names of the cases in the order they began, shared by every sample case and guarded by the mutex
// because cases run on several threads at once.
std::mutex started_mutex;
std::vector<std::string> started;
void record(const char* name) {
  const std::lock_guard lock(started_mutex);
  started.emplace_back(name);
}
// Returns a copy taken under the lock, so the test can inspect it while a late thread may still be
// recording.
std::vector<std::string> started_so_far() {
  const std::lock_guard lock(started_mutex);
  return started;
}
// Called by run and run_watching before each run, so started_so_far holds the starts of one run
// only.
void forget_started() {
  const std::lock_guard lock(started_mutex);
  started.clear();
}

HARNESS_CASE(passes) {
  record("passes");
}
// Comparing 2 with 1 produces the "left: 2" and "right: 1" lines that the report and
// ExpectedFailures look for.
HARNESS_CASE(fails_check) {
  record("fails_check");
  harness::check_eq(std::size_t{2}, std::size_t{1});
}
// Its message "disk on fire" is what ExpectedFailures matches with the part "on fire".
HARNESS_CASE(throws_runtime_error) {
  record("throws_runtime_error");
  throw std::runtime_error("disk on fire");
}
// Throws no std::exception, so the report can name only the thrown type, which is int. It records
// nothing, so start-order checks never include it.
HARNESS_CASE(throws_int) {
  throw 42;
}
// Fails whenever it runs, so a run that starts an ignored case shows it as a failure with this
// message.
HARNESS_CASE(never_runs) {
  harness::fail("an ignored case ran");
}
// Used twice by ExpectedFailures: with an empty expected message, which any failure meets, and
// with one its message does not contain.
HARNESS_CASE(fails_as_expected) {
  harness::fail("boom: expected");
}

// Two cases that pass only when they run at the same time.
struct Meeting {
  // Shared by both meeting cases and reset to 0 by CasesRunConcurrently before use, because the
  // global outlives each test.
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
} meeting;
// Each caller counts itself in and waits for a second arrival. Run one after the other, the first
// case would wait the whole deadline alone and its assertion would fail, so a pass shows that both
// ran at once.
void meet() {
  std::unique_lock lock(meeting.mutex);
  ++meeting.arrived;
  meeting.changed.notify_all();
  HARNESS_ASSERT(meeting.changed.wait_for(lock, kDeadline, [] { return meeting.arrived >= 2; }));
}
HARNESS_CASE(meets_left) {
  meet();
}
HARNESS_CASE(meets_right) {
  meet();
}

// A case that blocks until the test lets it go, and says when it has left.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool left = false;
} gate;
// Clears both flags. A test calls it before every run that uses blocks or waits_for_the_gate,
// because the gate outlives the tests and may still be open from the last one.
void close_gate() {
  const std::lock_guard lock(gate.mutex);
  gate.open = gate.left = false;
}
// notify_all wakes every waiter on the gate: a blocked case, a waiting case and blocked_case_left.
void open_gate() {
  const std::lock_guard lock(gate.mutex);
  gate.open = true;
  gate.changed.notify_all();
}
// True once blocks has set left. False if the deadline passes first.
bool blocked_case_left() {
  std::unique_lock lock(gate.mutex);
  return gate.changed.wait_for(lock, kDeadline, [] { return gate.left; });
}
// Waits with no deadline, so it can outlive a --timeout. It sets left so the test can tell when
// the abandoned thread has really ended before the gate is reused.
HARNESS_CASE(blocks) {
  record("blocks");
  std::unique_lock lock(gate.mutex);
  gate.changed.wait(lock, [] { return gate.open; });
  gate.left = true;
  gate.changed.notify_all();
}
// The same, failing if the gate is not opened by the deadline.
HARNESS_CASE(waits_for_the_gate) {
  // The same wait, bounded by kDeadline, so a harness that holds the start event back makes this
  // case fail instead of hanging.
  std::unique_lock lock(gate.mutex);
  HARNESS_ASSERT(gate.changed.wait_for(lock, kDeadline, [] { return gate.open; }));
}
// a1 to a6 only record their names, so the shuffle and order tests can compare starts with printed
// lines.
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

// Checks on threads that run no case: one the case waits for, and one that
// fails after its case has returned, while the next case waits for it.
HARNESS_CASE(checks_on_a_helper_thread) {
  // join keeps the failing check inside the case's lifetime but on a thread that runs no case. The
  // case itself returns normally and is reported ok.
  std::thread([] { HARNESS_CHECK(1 + 1 == 3); }).join();
}
// go releases the detached thread and checked tells that its check has been made.
struct Latecomer {
  std::mutex mutex;
  std::condition_variable changed;
  bool go = false;
  bool checked = false;
} latecomer;
// Resets the flags, then leaves a detached thread that fails its check only when
// waits_for_the_late_check sets go. By then this case has long returned.
HARNESS_CASE(leaves_a_checking_thread) {
  {
    const std::lock_guard lock(latecomer.mutex);
    latecomer.go = latecomer.checked = false;
  }
  std::thread([] {
    std::unique_lock lock(latecomer.mutex);
    latecomer.changed.wait(lock, [] { return latecomer.go; });
    HARNESS_CHECK(2 + 2 == 5);
    latecomer.checked = true;
    latecomer.changed.notify_all();
  }).detach();
}
// Releases the left-over thread and waits until it has checked, so the late failure lands inside
// this run. It does not land after the run has ended.
HARNESS_CASE(waits_for_the_late_check) {
  std::unique_lock lock(latecomer.mutex);
  latecomer.go = true;
  latecomer.changed.notify_all();
  HARNESS_ASSERT(latecomer.changed.wait_for(lock, kDeadline, [] { return latecomer.checked; }));
}

// Texts that would drive a terminal: colour, a window title, a bell, NUL,
// a C1 control (CSI), a noncharacter and a byte outside UTF-8; and texts that
// show other than they are: a right-to-left override, a zero-width space, a
// byte order mark and a tag character.
using namespace std::string_view_literals;
// The sv suffix keeps the embedded NUL and everything after it. A plain string literal converted
// to std::string would stop at the NUL.
constexpr auto kHostile =
    "\x1b[31mred \x1b]0;title\x07 nul\0 csi\xc2\x9b fffe\xef\xbf\xbe bad\xff end"
    " \u202e\u200b\ufeff\U000e0041"sv;
HARNESS_CASE(fails_hostile) {
  harness::fail(std::string(kHostile) + "\nline two");
}
HARNESS_CASE(throws_hostile) {
  throw std::runtime_error(std::string(kHostile));
}

// The heap in use at the first and the last of a run of repeats.
struct HeapUse {
  // runs counts the calls. first keeps the value from the first run, and every run overwrites
  // last.
  std::size_t runs = 0;
  std::size_t first = 0;
  std::size_t last = 0;
} heap_use;
// mallinfo2 is glibc's heap report: uordblks is bytes in use from the main heap and hblkhd bytes
// in separately mapped blocks.
HARNESS_CASE(measures_heap) {
  const auto heap = ::mallinfo2();
  const std::size_t in_use = heap.uordblks + heap.hblkhd;  // large blocks are mapped apart
  if (heap_use.runs++ == 0) heap_use.first = in_use;
  heap_use.last = in_use;
}

}  // namespace samples

namespace {

using namespace std::string_view_literals;
using harness::CaseDescriptor;
using harness::ExpectFailure;

// Takes the descriptor by value and returns a changed copy, so the registries built from
// HARNESS_ENTRY are never altered in place. The same holds for expecting and named.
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
CaseDescriptor named(CaseDescriptor c, std::string_view name) {
  c.name = name;
  return c;
}

// One case of each outcome in a fixed order: fails_check, never_runs (ignored, "slow"), passes,
// throws_runtime_error. The listing and start-order tests depend on this order.
const std::vector<CaseDescriptor> kMixed{
    HARNESS_ENTRY(samples, fails_check),
    ignored(HARNESS_ENTRY(samples, never_runs), "slow"),
    HARNESS_ENTRY(samples, passes),
    HARNESS_ENTRY(samples, throws_runtime_error),
};

using harness_test::read_back;
using harness_test::Run;
using harness_test::test_context;

// Clears the record of started cases first, so started_so_far afterwards reflects this run alone.
Run run(const std::vector<CaseDescriptor>& cases, std::vector<std::string> arguments,
        harness::RunContext context = test_context()) {
  samples::forget_started();
  return harness_test::run(cases, std::move(arguments), context);
}

// Runs with standard output on a pipe, buffered as stdio buffers a pipe, read
// as the run writes it: `on_line` sees each line the moment it is written.
Run run_watching(const std::vector<CaseDescriptor>& cases, std::vector<std::string> arguments,
                 const std::function<void(const std::string&)>& on_line) {
  // The write end of a pipe replaces standard output and is fully buffered with BUFSIZ, as stdio
  // buffers a pipe. A line the harness does not flush reaches the reader only when the buffer
  // fills or the stream closes.
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  harness::RunContext context = test_context();
  std::fclose(context.out);
  context.out = ::fdopen(fds[1], "w");
  std::setvbuf(context.out, nullptr, _IOFBF, BUFSIZ);
  std::string out;
  // Reads a byte at a time so that on_line is called as soon as a newline arrives. Any text left
  // after the last newline is kept at end of file.
  std::thread reader([&] {
    std::FILE* in = ::fdopen(fds[0], "r");
    std::string line;
    for (int c; (c = std::fgetc(in)) != EOF;) {
      line.push_back(static_cast<char>(c));
      if (c != '\n') continue;
      on_line(line);
      out += line;
      line.clear();
    }
    out += line;
    std::fclose(in);
  });
  arguments.insert(arguments.begin(), "runner");
  samples::forget_started();
  const int status = harness::run(cases, arguments, context);
  // Closing the write end gives the reader end of file. It must come before join, or the reader
  // would wait forever.
  std::fclose(context.out);
  reader.join();
  // out is written only by the reader thread and read here after join, so no lock is needed.
  return {status, out, read_back(context.err)};
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Status 101 means some case failed. The labels are padded to one width, "ok" and "FAILED" alike,
// and each failure is repeated below with its message and place. Here 1 passed, 2 failed and 1
// ignored.
TEST(Runner, ReportsEachOutcomeFailuresAndSummary) {
  const auto r = run(kMixed, {});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "running 4 cases on up to 4 threads, reported as they finish\n")) << r.out;
  EXPECT_TRUE(has(r.out, "ok      samples::passes\n")) << r.out;
  EXPECT_TRUE(has(r.out, "FAILED  samples::fails_check\n")) << r.out;
  EXPECT_TRUE(has(r.out, "ignored samples::never_runs (slow)\n")) << r.out;
  EXPECT_TRUE(has(r.out,
                  "\nfailure in samples::fails_check\nassertion `left == right` failed\n  left: 2\n"
                  " right: 1\nat libs/harness/tests/runner_test.cpp:"))
      << r.out;
  EXPECT_TRUE(has(r.out,
                  "failure in samples::throws_runtime_error\n"
                  "the case ended with an exception: std::runtime_error: disk on fire\n"))
      << r.out;
  EXPECT_TRUE(
      has(r.out, "\nresult: FAILED; 1 passed, 2 failed, 1 ignored, 0 filtered out; finished in "))
      << r.out;
  EXPECT_EQ(r.err, "");
}

// A plain filter is a substring: "passes" selects just samples::passes, which passes. A filter
// that matches nothing still exits 0, with all 4 counted as filtered out.
TEST(Runner, AllPassingExitsZeroAndNoneSelectedToo) {
  EXPECT_EQ(run(kMixed, {"passes"}).status, 0);
  const auto none = run(kMixed, {"nothing-matches"});
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(has(none.out, "0 passed, 0 failed, 0 ignored, 4 filtered out")) << none.out;
}

// Substring filters combine, so "fails" and "passes" select one case each. --exact needs the whole
// name, --skip removes substring matches in either spelling, and --ignored lists only ignored
// cases. --list starts nothing, as the last check shows.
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
  EXPECT_TRUE(samples::started_so_far().empty());
}

// A filter with * or ? is a glob over the whole name, ? one UTF-8 character;
// one that starts with - leaves out what it matches, whatever else selects it;
// a backslash makes a leading -, a * or a ? literal.
TEST(Runner, GlobsAndExclusionsSelect) {
  // Adds a name that begins with a dash and holds a literal star, and a name with a two-byte UTF-8
  // character. These show how escapes work and that ? takes one character, not one byte.
  std::vector<CaseDescriptor> cases{named(HARNESS_ENTRY(samples, passes), "-dash::a*b")};
  cases.insert(cases.end(), std::begin(kMixed), std::end(kMixed));
  for (const char* name : {"text::aXb", "text::na\xC3\xAFve"}) {
    cases.push_back(named(HARNESS_ENTRY(samples, passes), name));
  }
  // A worked row: "--", "-*::*_*", "-dash" has no positive filter, so everything starts selected.
  // The glob drops each name with an underscore after "::" and "dash" drops the dashed name,
  // leaving passes, text::aXb and the UTF-8 name. "pass*" lists nothing because a glob must match
  // the whole name.
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"samples::pass*"}, "samples::passes\n"},
      {{"pass*"}, ""},
      {{"*_check", "*error"}, "samples::fails_check\nsamples::throws_runtime_error\n"},
      {{"samples::?asse?"}, "samples::passes\n"},
      {{"samples::passes?"}, ""},
      {{"text::na?ve"}, "text::na\xC3\xAFve\n"},
      {{"text::na??ve"}, ""},
      {{"samples", "--", "-fails", "-*error"}, "samples::never_runs\nsamples::passes\n"},
      {{"--", "-*::*_*", "-dash"}, "samples::passes\ntext::aXb\ntext::na\xC3\xAFve\n"},
      {{"--exact", "samples::*s", "--", "-samples::never_runs"}, "samples::passes\n"},
      {{"--exact", "--", "-samples::passes", "-text::", "--dash::a*b"},
       "samples::fails_check\nsamples::never_runs\nsamples::throws_runtime_error\n"
       "text::aXb\ntext::na\xC3\xAFve\n"},
      {{"--skip", "*_*", "--skip", "text"}, "-dash::a*b\nsamples::passes\n"},
      {{"\\-dash"}, "-dash::a*b\n"},
      {{"a\\*b"}, "-dash::a*b\n"},
      {{"*a\\*b"}, "-dash::a*b\n"},
      {{"*a*b"}, "-dash::a*b\ntext::aXb\n"},
      {{"--", "-\\-dash", "-samples"}, "text::aXb\ntext::na\xC3\xAFve\n"},
  };
  // Each row is listed rather than run, so the exit status must be 0 even when exclusions empty
  // the selection.
  for (const auto& [arguments, listed] : rows) {
    auto with_list = arguments;
    with_list.insert(with_list.begin(), "--list");
    const auto r = run(cases, with_list);
    EXPECT_EQ(r.out, listed) << testing::PrintToString(arguments);
    EXPECT_EQ(r.status, 0) << testing::PrintToString(arguments) << r.err;
  }
}

// Each JSON line carries the name, the file, the line taken from the descriptor's site, the
// ignored flag and a kind of "unclassified". A TAP listing gives plain names, just like pretty.
TEST(Runner, ListsJsonObjectsWithJsonFormat) {
  std::string expected;
  for (const auto& c : kMixed) {
    expected += "{\"name\":\"" + std::string(c.name) +
                "\",\"file\":\"libs/harness/tests/runner_test.cpp\",\"line\":" +
                std::to_string(c.site.start_line) +
                ",\"ignored\":" + (c.ignored ? "true" : "false") + ",\"kind\":\"unclassified\"}\n";
  }
  EXPECT_EQ(run(kMixed, {"--list", "--format", "json"}).out, expected);
  EXPECT_EQ(run(kMixed, {"--list", "--format=tap", "passes"}).out, "samples::passes\n");
}

// On one thread, with ignored cases included and never_runs skipped, the starts follow the
// registry order. A case removed by --skip counts as filtered out, not ignored.
TEST(Runner, StartsCasesInRegistryOrder) {
  const auto r = run(kMixed, {"--test-threads", "1", "--include-ignored", "--skip", "never"});
  EXPECT_EQ(samples::started_so_far(),
            (std::vector<std::string>{"fails_check", "passes", "throws_runtime_error"}));
  EXPECT_TRUE(has(r.out, "0 ignored, 1 filtered out")) << r.out;
}

// --ignored runs only the ignored case, and its failure message proves it was started.
TEST(Runner, IgnoredCasesRunOnRequest) {
  const auto r = run(kMixed, {"--ignored"});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "FAILED  samples::never_runs")) << r.out;
  EXPECT_TRUE(has(r.out, "an ignored case ran")) << r.out;
}

// The meeting count is reset because the global keeps its value between tests. Eight threads let
// both cases start together, which the meeting needs in order to pass.
TEST(Runner, CasesRunConcurrently) {
  {
    const std::lock_guard lock(samples::meeting.mutex);
    samples::meeting.arrived = 0;
  }
  const std::vector<CaseDescriptor> pair{HARNESS_ENTRY(samples, meets_left),
                                         HARNESS_ENTRY(samples, meets_right)};
  const auto r = run(pair, {"--test-threads", "8"});
  EXPECT_EQ(r.status, 0) << r.out;
}

// With 64 threads for 4 cases, the counts are the same as with the default.
TEST(Runner, MoreThreadsThanCases) {
  const auto r = run(kMixed, {"--test-threads", "64"});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "1 passed, 2 failed, 1 ignored, 0 filtered out")) << r.out;
}

// An empty expected message accepts any failure, and otherwise the message must contain the given
// part. "left: 2" is found in the assertion text and "on fire" in the exception text.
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
  // A case that passes and a failure with the wrong message both fail, and the report quotes both
  // the expected part and the actual message.
  const auto r = run(wrong, {});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "the case returned, but was expected to fail\n")) << r.out;
  EXPECT_TRUE(has(r.out,
                  "the case failed, but not with the expected message\n"
                  "  expected it to contain: \"something else\"\n"
                  "  message: \"boom: expected\"\n"))
      << r.out;
}

// A default descriptor has no function; it is reported as a failure in the same run as the int
// exception.
TEST(Runner, UnknownExceptionsAndMissingFunctions) {
  CaseDescriptor no_function;
  no_function.name = "samples::no_function";
  const std::vector<CaseDescriptor> cases{HARNESS_ENTRY(samples, throws_int), no_function};
  const auto r = run(cases, {"--test-threads", "1"});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "the case ended with an exception: int\n")) << r.out;
  EXPECT_TRUE(has(r.out, "the case has no function to run\n")) << r.out;
}

// The parser's colour rules, for the report on standard output.
TEST(Runner, ReportColourFollowsTheParsersRules) {
  // terminal says whether standard output is a terminal. Each optional holds an environment
  // variable, with nullopt meaning unset. colour is whether the green ok label with its escape
  // codes should appear.
  struct Row {
    const char* what;
    bool terminal;
    std::optional<std::string> no_color, clicolor_force, force_color, term;
    bool colour;
  };
  // The empty NO_COLOR row still colours a terminal because an empty value counts as unset.
  // CLICOLOR_FORCE=0 forces nothing in a pipe.
  const Row rows[] = {
      {"terminal", true, {}, {}, {}, {}, true},
      {"pipe", false, {}, {}, {}, {}, false},
      {"empty NO_COLOR counts as unset", true, "", {}, {}, {}, true},
      {"NO_COLOR", true, "1", {}, {}, {}, false},
      {"TERM=dumb", true, {}, {}, {}, "dumb", false},
      {"CLICOLOR_FORCE in a pipe", false, {}, "1", {}, {}, true},
      {"CLICOLOR_FORCE=0", false, {}, "0", {}, {}, false},
      {"FORCE_COLOR in a pipe", false, {}, {}, "1", {}, true},
  };
  for (const auto& row : rows) {
    auto context = test_context();
    context.out_color.is_terminal = row.terminal;
    context.out_color.no_color = row.no_color;
    context.out_color.clicolor_force = row.clicolor_force;
    context.out_color.force_color = row.force_color;
    context.out_color.term = row.term;
    EXPECT_EQ(has(run(kMixed, {"passes"}, context).out, "\x1b[32mok     \x1b[0m"), row.colour)
        << row.what;
  }
  // --color always colours a pipe, and --color=never wins over FORCE_COLOR, so the option
  // overrides the environment both ways.
  auto piped = test_context();
  piped.out_color.is_terminal = false;
  EXPECT_TRUE(
      has(run(kMixed, {"--color", "always", "passes"}, piped).out, "\x1b[32mok     \x1b[0m"));
  auto forced = test_context();
  forced.out_color.force_color = "1";
  EXPECT_FALSE(has(run(kMixed, {"--color=never", "passes"}, forced).out, "\x1b["));
}

// Help on standard output and errors on standard error, styled by the same rules.
TEST(Runner, HelpAndErrorsAreStyledByTheParsersRules) {
  // Forces colour on both streams, so help on out and errors on err are styled. The last two
  // checks use the plain test_context and expect no escape codes.
  const auto forced = [] {
    auto context = test_context();
    context.out_color.force_color = "1";
    context.err_color.force_color = "1";
    return context;
  };
  const auto help = run(kMixed, {"--help"}, forced());
  EXPECT_TRUE(has(help.out, "\x1b[1m\x1b[4mUsage:\x1b[0m")) << help.out;
  const auto error = run(kMixed, {"--bogus"}, forced());
  EXPECT_TRUE(error.err.starts_with("\x1b[1m\x1b[31merror:\x1b[0m")) << error.err;
  // An unwritable JUnit path is reported through the same styled error form as a bad option.
  const auto junit = run(kMixed, {"--junit", "/nonexistent/report.xml"}, forced());
  EXPECT_TRUE(junit.err.starts_with("\x1b[1m\x1b[31merror:\x1b[0m")) << junit.err;

  EXPECT_FALSE(has(run(kMixed, {"--help"}).out, "\x1b["));
  EXPECT_TRUE(run(kMixed, {"--bogus"}).err.starts_with("error: "));
}

// Both spellings print usage under the program name that run puts first, exit 0 and start no case.
TEST(Runner, HelpPrintsUsageAndExitsZero) {
  for (const auto* flag : {"-h", "--help"}) {
    const auto r = run(kMixed, {flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "Usage: runner [OPTIONS] [FILTER]...\n")) << r.out;
    EXPECT_TRUE(has(r.out, "--test-threads <N>")) << r.out;
    EXPECT_TRUE(samples::started_so_far().empty());
  }
}

// An unknown option, a zero or non-numeric thread count, an unknown colour, the conflicting
// --ignored and --include-ignored, and a missing value. Each gives 101 with an error on err only
// and no case started.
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
    EXPECT_TRUE(samples::started_so_far().empty());
  }
}

// Every count and time has a stated range; the reason says which end a value is beyond.
TEST(Runner, CountsAndTimesOutsideTheirRanges) {
  // Values of any size are judged by range, not parse limits. A 20-digit thread count is "too
  // large", 1e-400 is "too small", and "-0" is too small since 0 is below 0.001. The seed accepts
  // up to 18446744073709551615, the largest 64-bit unsigned value, and one more is too large.
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"--test-threads", "0"}, "'--test-threads <N>': too small; the minimum is 1 thread"},
      {{"--test-threads", "1025"}, "'--test-threads <N>': too large; the maximum is 1024 threads"},
      {{"--test-threads", "99999999999999999999"},
       "'--test-threads <N>': too large; the maximum is 1024 threads"},
      {{"--test-threads=-1"}, "'--test-threads <N>': too small; the minimum is 1 thread"},
      {{"--test-threads", "2.5"}, "'--test-threads <N>': expected a whole number"},
      {{"--test-threads="}, "'--test-threads <N>': expected a whole number"},
      {{"--repeat", "0"}, "'--repeat <N>': too small; the minimum is 1 run"},
      {{"--repeat", "1000001"}, "'--repeat <N>': too large; the maximum is 1000000 runs"},
      {{"--repeat", "18446744073709551615"},
       "'--repeat <N>': too large; the maximum is 1000000 runs"},
      {{"--shuffle-seed", "x"}, "'--shuffle-seed <SEED>': expected a whole number"},
      {{"--shuffle-seed", "18446744073709551616"},
       "'--shuffle-seed <SEED>': too large; the maximum is 18446744073709551615"},
      {{"--timeout", "1e10"}, "'--timeout <SECONDS>': too large; the maximum is 86400 s"},
      {{"--timeout", "1e400"}, "'--timeout <SECONDS>': too large; the maximum is 86400 s"},
      {{"--timeout", "inf"}, "'--timeout <SECONDS>': too large; the maximum is 86400 s"},
      {{"--timeout", "86400.5"}, "'--timeout <SECONDS>': too large; the maximum is 86400 s"},
      {{"--timeout", "0"}, "'--timeout <SECONDS>': too small; the minimum is 0.001 s"},
      {{"--timeout", "1e-400"}, "'--timeout <SECONDS>': too small; the minimum is 0.001 s"},
      {{"--timeout", "0." + std::string(400, '0') + "1"},
       "'--timeout <SECONDS>': too small; the minimum is 0.001 s"},
      {{"--timeout", "1" + std::string(400, '0')},
       "'--timeout <SECONDS>': too large; the maximum is 86400 s"},
      {{"--timeout=-1"}, "'--timeout <SECONDS>': too small; the minimum is 0.001 s"},
      {{"--timeout=-inf"}, "'--timeout <SECONDS>': too small; the minimum is 0.001 s"},
      {{"--timeout=-0"}, "'--timeout <SECONDS>': too small; the minimum is 0.001 s"},
      {{"--timeout", "nan"}, "'--timeout <SECONDS>': expected a number of seconds"},
      {{"--timeout", "2s"}, "'--timeout <SECONDS>': expected a number of seconds"},
      {{"--timeout="}, "'--timeout <SECONDS>': expected a number of seconds"},
  };
  for (const auto& [arguments, reason] : rows) {
    auto with_list = arguments;
    with_list.push_back("--list");  // should a value be taken, nothing runs
    const auto r = run(kMixed, with_list);
    EXPECT_EQ(r.status, 101) << arguments.back();
    // Only the first line is checked; anything the error adds below it is not.
    const auto first_line = r.err.substr(0, r.err.find('\n'));
    EXPECT_TRUE(first_line.starts_with("error: invalid value ")) << first_line;
    EXPECT_TRUE(first_line.ends_with(reason)) << first_line;
    EXPECT_EQ(r.out, "");
  }
  // Both ends of the timeout range are inclusive, written either as 0.001 or as 1e-3.
  for (const auto* limit : {"86400", "0.001", "1e-3"}) {
    const auto r = run(kMixed, {"--timeout", limit, "--list"});
    EXPECT_EQ(r.status, 0) << limit;
    EXPECT_EQ(r.err, "") << limit;
  }
  // The largest timeout is also used in a real run, not only parsed.
  EXPECT_EQ(run(kMixed, {"--timeout", "86400", "passes"}).status, 0);
  EXPECT_EQ(run(kMixed, {"--test-threads", "1024", "--repeat", "1000000", "--list"}).status, 0);
  // A leading plus sign is accepted on whole numbers and on seconds.
  EXPECT_EQ(run(kMixed, {"--test-threads", "+2", "--timeout", "+1", "--list"}).status, 0);
}

TEST(Runner, HelpIsGroupedAndStatesTheStatuses) {
  const auto r = run(kMixed, {"--help"});
  for (const char* part : {"Selection:\n", "Execution:\n", "Output:\n", "--format <FORMAT>",
                           "- tap:", "[default: pretty]", "--junit <PATH>", "--timeout <SECONDS>",
                           "Exit status: 0 when every selected case passed"}) {
    EXPECT_TRUE(has(r.out, part)) << part;
  }
  // The groups appear in this order because each heading is found before the next.
  EXPECT_LT(r.out.find("Selection:"), r.out.find("Execution:"));
  EXPECT_LT(r.out.find("Execution:"), r.out.find("Output:"));
}

TEST(Runner, HelpStatesTheRangesAndTheReportOrder) {
  const auto r = run(kMixed, {"--help"});
  for (const char* part :
       {"Run at most N cases at once, 1 to 1024 [default: one per processor]",
        "Run every selected case N times, 1 to 1000000, and at most 10000000 case runs in all",
        "Fail a case that runs longer than SECONDS, 0.001 to 86400 [default: no limit]",
        "pretty, terse and TAP report the cases in the order they finish",
        "with --test-threads 1 they are also reported in that order",
        "128 + the signal's number when SIGINT or SIGTERM stopped the run"}) {
    EXPECT_TRUE(has(r.out, part)) << part;
  }
}

TEST(Runner, CasesTimesRepeatsIsBounded) {
  // Eleven distinct names, samples::passes_a to samples::passes_k, all backed by the passes
  // function.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (char c = 'a'; c <= 'k'; ++c) n.push_back(std::string("samples::passes_") + c);
    return n;
  }();
  std::vector<CaseDescriptor> eleven;
  for (const auto& name : names) eleven.push_back(named(HARNESS_ENTRY(samples, passes), name));
  // 11 cases × 1000000 repeats = 11000000 case runs, over the 10000000 limit, so the run is
  // refused before any case starts. The limit counts selected cases, so a filter matching none
  // makes 0 runs.
  const auto r = run(eleven, {"--repeat", "1000000"});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(
      r.err.starts_with("error: 11 cases repeated 1000000 times make 11000000 case runs; "
                        "at most 10000000 are allowed\n"))
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(samples::started_so_far().empty());
  // Repeating an empty selection is no work at all.
  EXPECT_EQ(run(eleven, {"nothing", "--repeat", "1000000"}).status, 0);
}

const std::vector<CaseDescriptor> kSix{
    HARNESS_ENTRY(samples, a1), HARNESS_ENTRY(samples, a2), HARNESS_ENTRY(samples, a3),
    HARNESS_ENTRY(samples, a4), HARNESS_ENTRY(samples, a5), HARNESS_ENTRY(samples, a6),
};

// Appends --test-threads 1 so the record of starts is the run's true order, then returns that
// record.
std::vector<std::string> start_order(std::vector<std::string> arguments) {
  arguments.insert(arguments.end(), {"--test-threads", "1"});
  run(kSix, arguments);
  return samples::started_so_far();
}

// Seed 7 twice gives the same order and seed 8 a different one for these six. No shuffle keeps the
// registry order. --shuffle picks a seed and prints it, so any run can be replayed.
TEST(Runner, ShuffleIsRepeatableBySeed) {
  const auto first = start_order({"--shuffle-seed", "7"});
  EXPECT_EQ(start_order({"--shuffle-seed", "7"}), first);
  EXPECT_NE(start_order({"--shuffle-seed", "8"}), first);
  EXPECT_EQ(start_order({}), (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5", "a6"}));
  const auto r = run(kSix, {"--shuffle-seed", "7"});
  EXPECT_TRUE(has(r.out, "shuffled with seed 7\n")) << r.out;
  const auto random = run(kSix, {"--shuffle", "--repeat", "3", "--test-threads", "1"});
  EXPECT_TRUE(has(random.out, "shuffled with seed ")) << random.out;
  // Each repeat is a whole round of the selection.
  auto started = samples::started_so_far();
  // 3 repeats of 6 cases make 18 starts, and each block of six, once sorted, is the whole
  // selection.
  ASSERT_EQ(started.size(), 18u);
  for (std::size_t round = 0; round < 3; ++round) {
    auto names = std::vector<std::string>(started.begin() + static_cast<long>(round * 6),
                                          started.begin() + static_cast<long>(round * 6 + 6));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5", "a6"}));
  }
}

// The reports say which order they follow; on one thread a seed repeats the printed order.
TEST(Runner, ReportsStateTheirOrderAndASeedRepeatsIt) {
  // Collects the rest of each line after prefix, in the order the lines were printed.
  const auto case_lines = [](const std::string& out, const std::string& prefix) {
    std::vector<std::string> names;
    for (std::size_t at = 0; (at = out.find(prefix, at)) != std::string::npos;) {
      const auto end = out.find('\n', at);
      names.push_back(out.substr(at + prefix.size(), end - at - prefix.size()));
      at = end;
    }
    return names;
  };
  // With seed 42 on one thread, the pretty and TAP lines must match the order the cases started.
  // Three more runs must print the same order.
  const std::vector<std::string> seeded{"--shuffle-seed", "42", "--test-threads", "1"};
  for (const auto& [format, prefix, statement] :
       {std::tuple<std::string, std::string, std::string>{
            "pretty", "ok      samples::", "on up to 1 thread, reported as they finish\n"},
        {"tap", " - samples::", "\n# cases are reported as they finish\n"}}) {
    auto arguments = seeded;
    arguments.insert(arguments.end(), {"--format", format});
    const auto first = run(kSix, arguments);
    const auto started = samples::started_so_far();
    EXPECT_TRUE(has(first.out, statement)) << first.out;
    const auto printed = case_lines(first.out, prefix);
    ASSERT_EQ(printed.size(), 6u) << first.out;
    EXPECT_EQ(printed, started);
    for (int again = 0; again < 3; ++again) {
      EXPECT_EQ(case_lines(run(kSix, arguments).out, prefix), printed) << format;
    }
  }
}

// Three repeats of the one selected case count as 3 cases in the header and the summary.
TEST(Runner, RepeatRunsEveryCaseAgain) {
  const auto r = run(kMixed, {"--repeat", "3", "passes"});
  EXPECT_EQ(samples::started_so_far(), (std::vector<std::string>{"passes", "passes", "passes"}));
  EXPECT_TRUE(has(r.out, "running 3 cases")) << r.out;
  EXPECT_TRUE(has(r.out, "3 passed, 0 failed")) << r.out;
}

// A long run keeps nothing of a passed case unless a report needs it.
TEST(Runner, RepeatsKeepNoResultsOfPassedCases) {
  // Resets the global, then runs one case 20000 times on one thread with -q. The heap may grow by
  // no more than 256 KiB between the first run and the last.
  samples::heap_use = {};
  const std::vector<CaseDescriptor> cases{HARNESS_ENTRY(samples, measures_heap)};
  const auto r = run(cases, {"--repeat", "20000", "--test-threads", "1", "-q"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(samples::heap_use.runs, 20000u);
  // Keeping each result would hold over 1.5 MB by the last run.
  EXPECT_LT(samples::heap_use.last, samples::heap_use.first + 256 * 1024)
      << samples::heap_use.first << " then " << samples::heap_use.last;
}

// On one thread fails_check is the first in the registry, so nothing else starts. The other three,
// never_runs included, count as not run, not as ignored.
TEST(Runner, FailFastStartsNothingAfterAFailure) {
  const auto r = run(kMixed, {"--fail-fast", "--test-threads", "1"});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(samples::started_so_far(), std::vector<std::string>{"fails_check"});
  EXPECT_TRUE(has(r.out, "0 passed, 1 failed, 0 ignored, 0 filtered out, 3 not run")) << r.out;
}

// Two threads start blocks and fails_check together, and passes never starts. The gate opens only
// once the failure line has reached the reader, so blocks finishes after the failure and is still
// reported ok.
TEST(Runner, FailFastLetsRunningCasesFinish) {
  samples::close_gate();
  const std::vector<CaseDescriptor> cases{HARNESS_ENTRY(samples, blocks),
                                          HARNESS_ENTRY(samples, fails_check),
                                          HARNESS_ENTRY(samples, passes)};
  // The blocking case is let go once the failure is reported, while it still runs.
  const auto r =
      run_watching(cases, {"--fail-fast", "--test-threads", "2"}, [](const std::string& line) {
        if (line == "FAILED  samples::fails_check\n") samples::open_gate();
      });
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "ok      samples::blocks\n")) << r.out;
  EXPECT_TRUE(has(r.out, "1 passed, 1 failed, 0 ignored, 0 filtered out, 1 not run")) << r.out;
}

// Each event is on its way when it happens, whatever buffer the stream has:
// the reader sees a case start while the case runs.
TEST(Runner, EachEventReachesItsReaderAsItHappens) {
  // waits_for_the_gate passes only if its start line reaches the pipe while it still waits: a
  // case_started event in JSON, the "running " header in pretty. The pipe is fully buffered, so
  // the harness must flush each event.
  for (const char* format : {"json", "pretty"}) {
    samples::close_gate();
    const std::vector<CaseDescriptor> cases{HARNESS_ENTRY(samples, waits_for_the_gate)};
    const auto r = run_watching(cases, {"--format", format}, [](const std::string& line) {
      if (line.starts_with("{\"event\":\"case_started\"") || line.starts_with("running ")) {
        samples::open_gate();
      }
    });
    EXPECT_EQ(r.status, 0) << format << "\n" << r.out;
  }
}

// One thread: blocks hangs until the 0.2 s timeout fails it, and fails_check then starts anyway.
TEST(Runner, TimeoutFailsAHungCaseAndTheOthersGoOn) {
  samples::close_gate();
  // The case after the hung one fails however long it takes, so that the
  // run's outcome does not depend on how busy the machine is.
  const std::vector<CaseDescriptor> cases{HARNESS_ENTRY(samples, blocks),
                                          HARNESS_ENTRY(samples, fails_check)};
  const auto r = run(cases, {"--timeout", "0.2", "--test-threads", "1"});
  samples::open_gate();  // lets the abandoned case end; the run did not wait for it
  // Waits until the abandoned case has really ended, so the gate is not in use when a later test
  // closes it.
  EXPECT_TRUE(samples::blocked_case_left());
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "FAILED  samples::blocks\n")) << r.out;
  EXPECT_TRUE(has(r.out, "FAILED  samples::fails_check\n")) << r.out;
  EXPECT_TRUE(has(r.out, "failure in samples::blocks\ntimed out after 0.2 s\n")) << r.out;
  EXPECT_TRUE(has(r.out, "0 passed, 2 failed")) << r.out;
}

// A check that fails on a thread that runs no case fails the run, named by its place.
TEST(Runner, ChecksOnThreadsThatRunNoCaseFailTheRun) {
  // The case is reported ok because its own thread passed, yet the check on the helper thread
  // fails the run with an error on err that names the place.
  const std::vector<CaseDescriptor> helper{HARNESS_ENTRY(samples, checks_on_a_helper_thread)};
  const auto r = run(helper, {});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(has(r.out, "ok      samples::checks_on_a_helper_thread\n")) << r.out;
  EXPECT_TRUE(
      r.err.starts_with("error: a check failed on a thread that runs no case, at "
                        "libs/harness/tests/runner_test.cpp:"))
      << r.err;

  // After its case returned: never lost, however late.
  const std::vector<CaseDescriptor> late{HARNESS_ENTRY(samples, leaves_a_checking_thread),
                                         HARNESS_ENTRY(samples, waits_for_the_late_check)};
  // The detached thread checks during the second case, and both cases pass. The run still exits
  // 101 with the same error.
  const auto after = run(late, {"--test-threads", "1"});
  EXPECT_EQ(after.status, 101);
  EXPECT_TRUE(has(after.out, "2 passed, 0 failed")) << after.out;
  EXPECT_TRUE(
      after.err.starts_with("error: a check failed on a thread that runs no case, at "
                            "libs/harness/tests/runner_test.cpp:"))
      << after.err;
}

// For CI, a selection of no case can fail the run; a shard of none is no failure.
TEST(Runner, EmptySelectionFailsWhenAskedTo) {
  // With --fail-on-empty, an empty selection exits 101 and lists its filters, also with --list. An
  // empty registry gives its own reason. A shard 2/2 of a one-case selection holds nothing, yet
  // exits 0.
  const auto r = run(kMixed, {"--fail-on-empty", "nothing"});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.err, "error: no case was selected, filters \"nothing\"\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(run(kMixed, {"--fail-on-empty", "--list", "--exact", "nothing"}).status, 101);
  EXPECT_EQ(run({}, {"--fail-on-empty"}).err, "error: no case was selected: there are no cases\n");
  EXPECT_EQ(run(kMixed, {"--fail-on-empty", "passes"}).status, 0);
  EXPECT_EQ(run(kMixed, {"--fail-on-empty", "--exact", "samples::passes", "--shard", "2/2"}).status,
            0);
}

// Without the flag, an empty selection warns on err with its filters and skips and exits 0. A
// selection with cases writes nothing to err.
TEST(Runner, EmptySelectionWarnsAndPasses) {
  const auto r = run(kMixed, {"nothing", "--skip", "x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "warning: no case was selected, filters \"nothing\", skipped \"x\"\n");
  EXPECT_EQ(run(kMixed, {"passes"}).err, "");
}

// A filter that matches nothing is followed by the case it probably meant.
TEST(Runner, EmptySelectionNamesTheCloseCase) {
  // Two long names to suggest from, and fails_check as a third. With --exact, a name that matches
  // only after "tests::" gets the full name. A one-letter slip also gets a suggestion, several
  // names are joined with "or", and a text close to no name gets none.
  const std::vector<CaseDescriptor> cases{
      named(HARNESS_ENTRY(samples, passes), "tests::cli_help_describes_positional_io"),
      named(HARNESS_ENTRY(samples, passes), "tests::args_default_profile_is_full"),
      HARNESS_ENTRY(samples, fails_check),
  };
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"--exact", "cli_help_describes_positional_io"},
       "names \"cli_help_describes_positional_io\"; did you mean "
       "'tests::cli_help_describes_positional_io'?"},
      {{"--exact", "tests::args_default_profile_is_ful"},
       "names \"tests::args_default_profile_is_ful\"; did you mean "
       "'tests::args_default_profile_is_full'?"},
      {{"fails_chekc"}, "filters \"fails_chekc\"; did you mean 'samples::fails_check'?"},
      {{"--exact", "fails_check", "args_default_profile_is_full"},
       "names \"fails_check\", \"args_default_profile_is_full\"; did you mean "
       "'samples::fails_check' or 'tests::args_default_profile_is_full'?"},
      {{"zzz"}, "filters \"zzz\""},
      // A glob must match the whole name: the one it matches after a "::",
      // else anywhere, is what it meant; an exclusion empties no selection.
      {{"cli_help_*"},
       "filters \"cli_help_*\"; did you mean 'tests::cli_help_describes_positional_io'?"},
      {{"*default_profile"},
       "filters \"*default_profile\"; did you mean 'tests::args_default_profile_is_full'?"},
      {{"zz?"}, "filters \"zz?\""},
      {{"zzz", "--", "-fails_chekc"}, "filters \"zzz\", \"-fails_chekc\""},
  };
  for (const auto& [arguments, warning] : rows) {
    EXPECT_EQ(run(cases, arguments).err, "warning: no case was selected, " + warning + "\n");
  }
}

// Requires valid UTF-8, then rejects any scalar below 0x20 other than a newline, any from 0x7F to
// 0x9F, and the four kinds listed in kHostile's comment, plus U+FFFE.
bool terminal_safe(const std::string& text) {
  if (!diagnostic::utf8::is_valid(text)) return false;
  bool safe = true;
  diagnostic::utf8::for_each(text, [&](const diagnostic::utf8::Piece& piece) {
    const char32_t c = piece.scalar;
    const bool control = (c < 0x20 && c != U'\n') || (c >= 0x7F && c <= 0x9F);
    const bool hides = c == 0x202E || c == 0x200B || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE007F);
    if (control || hides || c == 0xFFFE) safe = false;
  });
  return safe;
}

// Names, messages, exception texts and reasons reach no report raw.
TEST(Runner, ReportsEscapeWhatCasesWrite) {
  // The hostile text appears in a case name, a failure message, an exception text and an ignore
  // reason: one of each place a report shows.
  const std::vector<CaseDescriptor> cases{
      named(HARNESS_ENTRY(samples, fails_hostile), "samples::fails \x1b[2J\x07"sv),
      HARNESS_ENTRY(samples, throws_hostile),
      ignored(HARNESS_ENTRY(samples, never_runs), samples::kHostile),
  };
  // Each format's whole output, and the listing, must pass terminal_safe.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                    {"-q"},
                                                    {"--format", "tap"},
                                                    {"--format", "json"},
                                                    {"--list"}}) {
    const auto r = run(cases, arguments);
    EXPECT_TRUE(terminal_safe(r.out)) << (arguments.empty() ? "pretty" : arguments.back()) << ":\n"
                                      << r.out;
  }
  const std::pair<const char*, std::string> parts[] = {
      {"pretty", "FAILED  samples::fails \\u{1b}[2J\\u{7}\n"},
      {"pretty",
       "\\u{1b}[31mred \\u{1b}]0;title\\u{7} nul\\0 csi\\u{9b} fffe\\u{fffe} bad\\xFF end"
       " \\u{202e}\\u{200b}\\u{feff}\\u{e0041}\nline two\n"},
      {"pretty", "the case ended with an exception: std::runtime_error: \\u{1b}[31mred "},
      {"pretty", "ignored samples::never_runs (\\u{1b}[31mred "},
      {"tap", "not ok 1 - samples::fails \\u{1b}[2J\\u{7}\n"},
      {"tap",
       "  message: \"\\u001b[31mred \\u001b]0;title\\u0007 nul\\u0000 csi\\u009b fffe\\ufffe "
       "bad\xef\xbf\xbd end \\u202e\\u200b\\ufeff\\U000e0041\\nline two\"\n"},
      {"json",
       "\"message\":\"\\u001b[31mred \\u001b]0;title\\u0007 nul\\u0000 csi\\u009b fffe\\ufffe "
       "bad\xef\xbf\xbd end \\u202e\\u200b\\ufeff\\udb40\\udc41\\nline two\""},
      {"tap", "ok 3 - samples::never_runs # SKIP \\u{1b}[31mred "},
  };
  for (const auto& [format, part] : parts) {
    // One thread keeps the TAP numbering fixed, so the ignored case is "ok 3".
    const auto out = run(cases, {"--format", format, "--test-threads", "1"}).out;
    EXPECT_TRUE(has(out, part)) << part << " in:\n" << out;
  }
}

// Standard output on a full disk.
harness::RunContext full_disk_context() {
  harness::RunContext context = test_context();
  std::fclose(context.out);
  context.out = std::fopen("/dev/full", "w");
  return context;
}

TEST(Runner, FailedWriteOfTheReportIsAnError) {
  // The process id in the file name keeps test processes that run at once from sharing the file.
  const auto junit = std::filesystem::temp_directory_path() /
                     ("harness-lost-report-" + std::to_string(::getpid()) + ".xml");
  // The case passes, but the lost report on standard output makes the status 101, with the
  // system's reason on err.
  const auto r = run(kMixed, {"passes", "--junit", junit.string()}, full_disk_context());
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.err, "error: could not write the report: No space left on device\n");
  // The JUnit report is written whatever became of standard output.
  std::FILE* written = std::fopen(junit.c_str(), "r");
  ASSERT_NE(written, nullptr);
  EXPECT_TRUE(has(read_back(written), "<testcase classname=\"samples\" name=\"passes\""));
  std::filesystem::remove(junit);
}

TEST(Runner, FailedWriteOfTheHelpOrListNamesTheReason) {
  // Help and listings report a failed write in the same way, with 101 and the system's reason.
  for (const char* argument : {"--help", "--list"}) {
    const auto r = run(kMixed, {argument}, full_disk_context());
    EXPECT_EQ(r.status, 101) << argument;
    EXPECT_TRUE(r.err.ends_with(": No space left on device\n")) << r.err;
  }
}

// A JUnit path that cannot be written fails the run before any case runs, with the reason.
TEST(Runner, UnwritableJunitPathFailsAtOnce) {
  const auto directory = std::filesystem::temp_directory_path().string();
  // An empty path fails like a missing one, and a directory cannot be opened for writing.
  // /dev/full opens but refuses writes, so its reason shows that the check writes as well as
  // opens.
  const std::pair<std::string, std::string> rows[] = {
      {"/nonexistent/dir/report.xml", "No such file or directory"},
      {directory, "Is a directory"},
      {"/dev/full", "No space left on device"},
      {"", "No such file or directory"},
  };
  // Each path fails before anything runs: nothing on standard output and no case started.
  for (const auto& [path, reason] : rows) {
    const auto r = run(kMixed, {"--junit", path});
    EXPECT_EQ(r.status, 101) << path;
    EXPECT_EQ(r.err,
              "error: could not write the JUnit report to \"" + path + "\": " + reason + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(samples::started_so_far().empty()) << path;
  }
}

}  // namespace
