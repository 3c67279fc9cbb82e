// A case that ends the process running it (exit, _exit, a crash), a case
// that prints, a reader that goes away or never reads, and the signals that
// stop a run: whatever happens, each report is finished and says what
// happened, and the status says it too.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process_support.hpp"

namespace {

using harness_test::contents;
using harness_test::run_process;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

// A folder of the test's own for the report files, removed after it.
struct Scratch {
  Scratch() { std::filesystem::create_directories(path); }
  ~Scratch() { std::filesystem::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("harness-ending-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST(Ending, ACaseThatEndsTheProcessFailsAndEveryReportIsFinished) {
  struct Row {
    const char* name;
    int status;
    const char* message;
  };
  const Row rows[] = {
      {"exits_with_success", 101, "the case ended the process with status 0 before it returned"},
      {"exits", 101, "the case ended the process with status 3 before it returned"},
      // _exit runs nothing in the process that could say which case called it.
      {"exits_at_once", 101, "the process ended with status 0 while the case ran"},
      {"crashes", 128 + SIGSEGV, "the case ended the process with SIGSEGV before it returned"},
      {"aborts", 128 + SIGABRT, "the case ended the process with SIGABRT before it returned"},
      {"overflows_its_stack", 128 + SIGSEGV,
       "the case ended the process with SIGSEGV before it returned"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Scratch scratch;
    const std::string name = std::string("ending::") + row.name;
    const auto r =
        run_process(ENDING_SAMPLE, {"--test-threads", "1", "--json", scratch.file("r.json"),
                                    "--tap", scratch.file("r.tap"), "--junit",
                                    scratch.file("r.xml"), "--exact", name, "ending::passes"});
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    EXPECT_FALSE(r.signaled);
    for (const std::string& part :
         {"FAILED  " + name + "\n", "\nfailure in " + name + "\n" + row.message + "\n",
          std::string("\nresult: FAILED; 0 passed, 1 failed, 0 ignored, 8 filtered out, 1 not "
                      "run; finished in ")}) {
      EXPECT_TRUE(has(r.out, part)) << part << "\nin:\n" << r.out;
    }
    const auto json = lines(contents(scratch.file("r.json")));
    ASSERT_FALSE(json.empty());
    EXPECT_TRUE(has(json.back(),
                    "{\"event\":\"run_finished\",\"passed\":0,\"failed\":1,\"ignored\":0,"
                    "\"filtered_out\":8,\"not_run\":1,"))
        << json.back();
    EXPECT_TRUE(has(contents(scratch.file("r.json")), "{\"event\":\"case_finished\",\"name\":\"" +
                                                          name + "\",\"outcome\":\"failed\""));
    const auto tap = contents(scratch.file("r.tap"));
    EXPECT_TRUE(has(tap, "\nnot ok 1 - " + name + "\n  ---\n")) << tap;
    EXPECT_TRUE(has(tap, std::string("  message: \"") + row.message + "\"\n")) << tap;
    EXPECT_TRUE(tap.ends_with("\n1..1\n")) << tap;
    const auto junit = contents(scratch.file("r.xml"));
    EXPECT_TRUE(has(junit, "<testsuites tests=\"1\" failures=\"0\" errors=\"1\" skipped=\"0\""))
        << junit;
    EXPECT_TRUE(has(junit, "<testcase classname=\"ending\" name=\"" + std::string(row.name) +
                               "\" file=\"libs/harness/tests/ending_sample.cpp\""))
        << junit;
    EXPECT_TRUE(has(junit, std::string("<error message=\"") + row.message + "\" type=\"crash\">"))
        << junit;
    EXPECT_TRUE(junit.ends_with("  </testsuite>\n</testsuites>\n")) << junit;
  }
}

TEST(Ending, WhatRanBeforeIsReportedAsItHappened) {
  const Scratch scratch;
  const auto r = run_process(
      ENDING_SAMPLE, {"--test-threads", "1", "--format", "json", "--junit", scratch.file("r.xml"),
                      "--exact", "ending::passes", "ending::then_exits"});
  EXPECT_EQ(r.status, 101) << r.out << r.err;
  const auto events = lines(r.out);
  ASSERT_EQ(events.size(), 6u) << r.out;
  EXPECT_EQ(events[0], "{\"event\":\"run_started\",\"count\":2,\"threads\":1}");
  EXPECT_EQ(events[1], "{\"event\":\"case_started\",\"name\":\"ending::passes\"}");
  EXPECT_TRUE(events[2].starts_with(
      "{\"event\":\"case_finished\",\"name\":\"ending::passes\",\"outcome\":\"passed\""));
  EXPECT_EQ(events[3], "{\"event\":\"case_started\",\"name\":\"ending::then_exits\"}");
  EXPECT_TRUE(events[4].starts_with(
      "{\"event\":\"case_finished\",\"name\":\"ending::then_exits\",\"outcome\":\"failed\""));
  EXPECT_TRUE(events[5].starts_with(
      "{\"event\":\"run_finished\",\"passed\":1,\"failed\":1,\"ignored\":0,\"filtered_out\":8,"
      "\"not_run\":0,"));
  const auto junit = contents(scratch.file("r.xml"));
  EXPECT_TRUE(has(junit, "<testsuites tests=\"2\" failures=\"0\" errors=\"1\"")) << junit;
  EXPECT_TRUE(has(junit, "name=\"passes\" file=\"libs/harness/tests/ending_sample.cpp\"")) << junit;
}

// Under a debugger or valgrind, or when asked, the process runs the cases
// itself: a case that calls exit() still fails in finished reports, and a
// crash is named on standard error and bails out of TAP before the process
// ends as the signal ends it.
TEST(Ending, WithoutASupervisorTheProcessSaysWhatItCan) {
  const auto exits = run_process(
      ENDING_SAMPLE, {"--no-supervisor", "--test-threads", "1", "--exact", "ending::then_exits"});
  EXPECT_EQ(exits.status, 101) << exits.out << exits.err;
  EXPECT_TRUE(has(exits.out,
                  "\nfailure in ending::then_exits\n"
                  "the case ended the process with status 0 before it returned\n"))
      << exits.out;
  EXPECT_TRUE(has(exits.out, "result: FAILED; 0 passed, 1 failed")) << exits.out;

  const auto crashes = run_process(
      ENDING_SAMPLE, {"--no-supervisor", "--format", "tap", "--exact", "ending::crashes"});
  EXPECT_TRUE(crashes.signaled);
  EXPECT_EQ(crashes.status, 128 + SIGSEGV);
  EXPECT_EQ(crashes.err, "error: the process received SIGSEGV while ending::crashes ran\n");
  EXPECT_TRUE(
      crashes.out.ends_with("\nBail out! the process received SIGSEGV while ending::crashes ran\n"))
      << crashes.out;
}

// What a case prints cannot reach a report written to a file of its own;
// and under --isolate, where the case's process writes on standard output
// beside the run's, the report's header is written before any case starts.
TEST(Ending, AReportInAFileOfItsOwnHoldsOnlyTheReport) {
  const Scratch scratch;
  const auto r = run_process(
      ENDING_SAMPLE, {"--format", "json", "--json", scratch.file("r.json"), "--tap",
                      scratch.file("r.tap"), "--exact", "ending::prints_to_standard_output"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "\"name\":\"fake\"")) << r.out;
  const auto json = contents(scratch.file("r.json"));
  EXPECT_EQ(lines(json).size(), 4u) << json;
  EXPECT_FALSE(has(json, "fake")) << json;
  const auto tap = contents(scratch.file("r.tap"));
  EXPECT_FALSE(has(tap, "fake")) << tap;
  EXPECT_TRUE(tap.ends_with("\n1..1\n")) << tap;

  for (const char* format : {"tap", "json", "pretty"}) {
    const auto isolated = run_process(ENDING_SAMPLE, {"--isolate", "--format", format, "--exact",
                                                      "ending::prints_to_standard_output"});
    EXPECT_EQ(isolated.status, 0) << isolated.out << isolated.err;
    const auto first = lines(isolated.out).front();
    EXPECT_TRUE(first == "TAP version 13" || first.starts_with("{\"event\":\"run_started\"") ||
                first.starts_with("running 1 case"))
        << format << ":\n"
        << isolated.out;
  }
}

// A reader that goes away (`| head -1`) fails its report, said on standard
// error; the process is not killed by SIGPIPE and writes the other reports.
TEST(Ending, ABrokenPipeFailsItsReportAlone) {
  const Scratch scratch;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  std::FILE* err = std::tmpfile();
  auto process = harness_test::start(
      ENDING_SAMPLE, {"--junit", scratch.file("r.xml"), "--exact", "ending::passes"}, fds[1],
      fileno(err));
  ::close(fds[1]);
  ASSERT_TRUE(process);
  const auto status = harness_test::wait_for(*process);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 101);
  EXPECT_EQ(contents(err), "error: could not write the report: Broken pipe\n");
  std::fclose(err);
  const auto junit = contents(scratch.file("r.xml"));
  EXPECT_TRUE(has(junit, "<testsuites tests=\"1\" failures=\"0\" errors=\"0\"")) << junit;
  EXPECT_TRUE(junit.ends_with("</testsuites>\n")) << junit;
}

// A FIFO without a reader fails the run at once instead of holding it.
TEST(Ending, AReportToAFifoWithoutAReaderFailsAtOnce) {
  const Scratch scratch;
  const auto fifo = scratch.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto r = run_process(ENDING_SAMPLE, {"--junit", fifo, "--exact", "ending::passes"});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.err, "error: could not write the JUnit report to \"" + fifo +
                       "\": no process has the FIFO open for reading\n");
  EXPECT_EQ(r.out, "");
}

// A reader that stops reading holds a report's writes, not the run: the
// first SIGTERM ends it, with the other reports written.
TEST(Ending, TheFirstSignalEndsARunThatWaitsForItsReader) {
  const Scratch scratch;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[0], F_SETPIPE_SZ, 4096);
  std::FILE* err = std::tmpfile();
  auto process =
      harness_test::start(ENDING_SAMPLE,
                          {"--format", "json", "--junit", scratch.file("r.xml"), "--test-threads",
                           "1", "--repeat", "1000000", "--exact", "ending::passes"},
                          fds[1], fileno(err));
  ::close(fds[1]);
  ASSERT_TRUE(process);
  // The pipe is never read: the run waits for its reader once the pipe is
  // as full as a line more would not fit in.
  const auto deadline = std::chrono::steady_clock::now() + harness_test::kProcessDeadline;
  for (int queued = 0; queued < 4096 - 128; ::ioctl(fds[0], FIONREAD, &queued)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run never filled the pipe";
    std::this_thread::yield();
  }
  ::kill(process->pid, SIGTERM);
  const auto status = harness_test::wait_for(*process);
  ::close(fds[0]);
  ASSERT_TRUE(status) << "the run did not end";
  EXPECT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
  EXPECT_EQ(contents(err),
            "error: could not write the report: the run was stopped while the report waited for "
            "its reader\n");
  std::fclose(err);
  const auto junit = contents(scratch.file("r.xml"));
  EXPECT_TRUE(has(junit, "<property name=\"interrupted_by\" value=\"SIGTERM\"/>")) << junit;
  EXPECT_TRUE(junit.ends_with("</testsuites>\n")) << junit;
}

// A signal to the whole process group, as a terminal sends it, stops the run
// once: the run's process takes it from the supervising one alone.
TEST(Ending, ASignalToTheProcessGroupStopsTheRunOnce) {
  const Scratch scratch;
  const auto ready = scratch.file("ready");
  ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
  const int marker = ::open(ready.c_str(), O_RDWR);
  std::FILE* out = std::tmpfile();
  auto process = harness_test::start(
      ENDING_SAMPLE,
      {"--include-ignored", "--test-threads", "1", "--exact", "ending::waits_for_a_signal"},
      fileno(out), -1, {"HARNESS_SAMPLE_READY=" + ready}, true);
  ASSERT_TRUE(process);
  pollfd running{marker, POLLIN, 0};
  ASSERT_EQ(
      ::poll(&running, 1,
             static_cast<int>(std::chrono::milliseconds(harness_test::kProcessDeadline).count())),
      1);
  ::close(marker);
  ::kill(-process->pid, SIGINT);
  const auto status = harness_test::wait_for(*process);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGINT);
  const auto report = contents(out);
  std::fclose(out);
  EXPECT_TRUE(has(report, "stopped ending::waits_for_a_signal (interrupted by SIGINT)\n"))
      << report;
  EXPECT_TRUE(has(report, "\nresult: interrupted by SIGINT; 0 passed, 0 failed, 0 ignored, "))
      << report;
}

}  // namespace

// The file that a test runner names in TEST_PREMATURE_EXIT_FILE tells it that
// the process ended before the run did: it is there while the cases run, gone
// after a run that ended as it should, and left when a case ended the process,
// supervised or not.
TEST(RunnerEnvironment, ThePrematureExitFileIsLeftOnlyWhenACaseEndsTheProcess) {
  struct Row {
    const char* filter;
    bool supervised;
    int status;
    bool left;
  };
  const Row rows[] = {
      {"passes", true, 0, false},
      {"passes", false, 0, false},
      {"exits", true, 101, true},
      {"exits", false, 101, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.filter) + (row.supervised ? "" : " --no-supervisor"));
    const Scratch scratch;
    const std::string premature = scratch.file("premature");
    std::vector<std::string> arguments{row.filter};
    if (!row.supervised) arguments.emplace_back("--no-supervisor");
    const auto r = run_process(RUNNER_ENVIRONMENT_SAMPLE, arguments,
                               {"TEST_PREMATURE_EXIT_FILE=" + premature});
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    EXPECT_EQ(std::filesystem::exists(premature), row.left);
  }
}

// temp_dir(): the runner's TEST_TMPDIR as it is, or a directory of the
// process's own in TMPDIR, gone when the process is.
TEST(RunnerEnvironment, TheScratchDirectoryIsTheRunnersOrOneOfTheRunsOwn) {
  const Scratch scratch;
  const auto scratch_line = [](const std::string& out) {
    const auto at = out.find("scratch: ");
    return at == std::string::npos ? std::string()
                                   : out.substr(at + 9, out.find('\n', at) - at - 9);
  };
  auto r =
      run_process(RUNNER_ENVIRONMENT_SAMPLE, {"scratch"}, {"TEST_TMPDIR=" + scratch.path.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(scratch_line(r.out), scratch.path.string());
  EXPECT_TRUE(std::filesystem::exists(scratch.path / "written"));

  const std::string own = scratch.file("own");
  std::filesystem::create_directories(own);
  r = run_process(RUNNER_ENVIRONMENT_SAMPLE, {"scratch"}, {"TEST_TMPDIR=", "TMPDIR=" + own});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string made = scratch_line(r.out);
  EXPECT_TRUE(made.starts_with(own + "/harness-")) << made;
  // Removed, with what the case wrote, when the process that ran the case ended.
  EXPECT_FALSE(std::filesystem::exists(made)) << made;
  EXPECT_TRUE(std::filesystem::is_empty(own));
}
