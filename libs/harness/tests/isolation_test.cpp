// --isolate: a case that crashes, aborts, exits or hangs fails alone, with
// what ended it named, and the run goes on; what a case does with its
// descriptors and processes cannot hide its result or hold the run. And the
// registry's refusals, which stop a sample's run before any case.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_support.hpp"

extern char** environ;

namespace {

using harness_test::read_back;

// A failure bound for every wait below, never a time anything is expected to take.
constexpr auto kDeadline = std::chrono::seconds(60);

struct Outcome {
  int status = -1;
  bool hung = false;  // still running at the deadline, and killed
  std::string out;
  std::string err;
};

// Waits for `pid` until the deadline: true when it ended.
bool ended_in_time(pid_t pid) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return true;  // waitpid below waits
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  int ready = 0;
  do {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{pidfd, POLLIN, 0};
    ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
  } while (ready < 0 && errno == EINTR);
  ::close(pidfd);
  return ready > 0;
}

// Runs `sample` with `arguments`, and `environment` besides the test's own,
// its output in temporary files, in a process group of its own that is
// killed should it outlive the deadline.
Outcome run_program(const char* sample, std::vector<std::string> arguments,
                    std::vector<std::string> environment = {}) {
  arguments.insert(arguments.begin(), sample);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // A crash must reach the harness as a signal, not as a sanitizer's report.
  environment.emplace_back("ASAN_OPTIONS=handle_segv=0:handle_abort=0");
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) environment.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  Outcome outcome;
  if (posix_spawn(&pid, sample, &actions, &attributes, argv.data(), envp.data()) == 0) {
    if (!ended_in_time(pid)) {
      outcome.hung = true;
      ::kill(-pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  outcome.out = read_back(out);
  outcome.err = read_back(err);
  return outcome;
}

Outcome run_sample(std::vector<std::string> arguments, std::vector<std::string> environment = {}) {
  return run_program(ISOLATION_SAMPLE, std::move(arguments), std::move(environment));
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::filesystem::path scratch_file(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("harness-isolation-" + std::to_string(::getpid()) + "-" + name);
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Isolate, EachWayOfEndingTheProcessFailsOnlyItsCase) {
  const auto r = run_sample({"--isolate", "--skip", "hangs"});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 101) << r.out;
  for (const char* part : {
           "ok      isolation::passes\n",
           "FAILED  isolation::aborts\n",
           "\nfailure in isolation::aborts\nthe case's process was killed by SIGABRT\n",
           "\nfailure in isolation::crashes\nthe case's process was killed by SIGSEGV\n",
           "\nfailure in isolation::exits\n"
           "the case ended its process with status 3 before the case returned\n",
           "\nfailure in isolation::exits_with_success\n"
           "the case ended its process with status 0 before the case returned\n",
           // The child's failures come back whole, with their places.
           "\nfailure in isolation::fails_two_checks\ncheck failed: 1 + 1 == 3\n"
           "  left: 2\n right: 3\nat libs/harness/tests/isolation_sample.cpp:",
           "check failed: 2 + 2 == 5\n  left: 4\n right: 5\nat libs/harness/tests/",
           "7 passed, 9 failed, 0 ignored, 2 filtered out, 1 skipped",
       }) {
    EXPECT_TRUE(has(r.out, part)) << part << "\nin:\n" << r.out;
  }
}

// What the case's process ran with and what it gave back: the subcase
// filters, a skip and its warnings.
TEST(Isolate, SkipsWarningsAndSubcaseFiltersCrossToTheCaseProcess) {
  const auto r = run_sample({"--isolate", "--exact", "isolation::written_skips_and_warns"});
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* part : {"skipped isolation::written_skips_and_warns (later)\n",
                           "\nwarnings of isolation::written_skips_and_warns\n"
                           "check failed: 1 == 2\n  left: 1\n right: 2\nat "}) {
    EXPECT_TRUE(has(r.out, part)) << part << "\nin:\n" << r.out;
  }
  const auto all = run_sample({"--isolate", "--exact", "isolation::written_subcases"});
  EXPECT_EQ(all.status, 101) << all.out;
  EXPECT_TRUE(has(all.out, "check failed: 1 == 2\n  left: 1\n right: 2\n  subcase: a\n"))
      << all.out;
  const auto filtered =
      run_sample({"--isolate", "--subcase", "b", "--exact", "isolation::written_subcases"});
  EXPECT_EQ(filtered.status, 0) << filtered.out;
}

TEST(Isolate, AHungCaseIsKilledAtItsTimeLimit) {
  const auto r = run_sample({"--isolate", "--timeout", "0.2", "--exact", "isolation::hangs"});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 101) << r.out;
  EXPECT_TRUE(has(r.out, "\nfailure in isolation::hangs\ntimed out after 0.2 s\n")) << r.out;
}

TEST(Isolate, WithoutItTheSameCasesPassAsOnAThread) {
  const auto r = run_sample({"--exact", "isolation::passes"});
  EXPECT_EQ(r.status, 0) << r.out;
  const auto isolated = run_sample({"--isolate", "--exact", "isolation::passes"});
  EXPECT_EQ(isolated.status, 0) << isolated.out;
}

// A failure on another thread of the case's process is the case's, with its
// text and place, in every report; a fatal one also names how the process ended.
TEST(Isolate, FailuresOnHelperThreadsComeBackWithTheCase) {
  const auto junit = scratch_file("helpers.xml");
  const auto r =
      run_sample({"--isolate", "--test-threads", "1", "--junit", junit.string(), "--exact",
                  "isolation::checks_on_a_helper_thread", "isolation::requires_on_a_helper_thread",
                  "isolation::throws_on_a_helper_thread"});
  const auto xml = file_text(junit);
  std::filesystem::remove(junit);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 101) << r.out;
  for (const char* part : {
           "\nfailure in isolation::checks_on_a_helper_thread\ncheck failed: 1 + 1 == 3\n"
           "  left: 2\n right: 3\nat libs/harness/tests/isolation_sample.cpp:",
           "\nfailure in isolation::requires_on_a_helper_thread\ncheck failed: 2 + 2 == 5\n"
           "  left: 4\n right: 5\nat libs/harness/tests/isolation_sample.cpp:",
           "the case's process was killed by SIGABRT\n",
           "\nfailure in isolation::throws_on_a_helper_thread\n"
           "an exception that nothing caught ended the case's process: std::runtime_error: "
           "disk on fire\nthe case's process was killed by SIGABRT\n",
       }) {
    EXPECT_TRUE(has(r.out, part)) << part << "\nin:\n" << r.out;
  }
  EXPECT_TRUE(has(xml, "<failure message=\"check failed: 1 + 1 == 3&#10;")) << xml;
  EXPECT_TRUE(has(xml, "<error message=\"check failed: 2 + 2 == 5&#10;")) << xml;
  EXPECT_TRUE(has(xml, "the case&apos;s process was killed by SIGABRT</error>")) << xml;
}

// Without --isolate a fatal check on a helper thread ends the process, as an
// exception escaping a thread does, but not before it is shown with its place.
TEST(Isolate, AFatalCheckOnAHelperThreadIsShownBeforeItEndsTheProcess) {
  const auto r = run_sample({"--exact", "isolation::requires_on_a_helper_thread"});
  EXPECT_FALSE(r.hung);
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(has(r.err, "libs/harness/tests/isolation_sample.cpp:"));
  EXPECT_TRUE(has(r.err,
                  ": a check failed on a thread that runs no case:\ncheck failed: 2 + 2 == 5\n"
                  "  left: 4\n right: 5\n"))
      << r.err;
}

TEST(Isolate, ACrashTheCaseExpectsPassesIt) {
  const auto r = run_sample({"--isolate", "--exact", "isolation::crashes_as_expected"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "ok      isolation::crashes_as_expected\n")) << r.out;
}

// The result never goes through a descriptor the case can reach.
TEST(Isolate, ACaseThatReusesTheOldResultDescriptorKeepsItsFileAndItsResult) {
  const auto file = scratch_file("own-data");
  const auto r = run_sample({"--isolate", "--exact", "isolation::reuses_descriptor_3"},
                            {"HARNESS_SAMPLE_FILE=" + file.string()});
  const auto data = file_text(file);
  std::filesystem::remove(file);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "ok      isolation::reuses_descriptor_3\n")) << r.out;
  EXPECT_EQ(data, "the case's own data\n");
}

TEST(Isolate, TheTimeLimitHoldsWhateverTheCaseClosed) {
  const auto r = run_sample(
      {"--isolate", "--timeout", "0.2", "--exact", "isolation::hangs_after_closing_descriptor_3"});
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 101) << r.out;
  EXPECT_TRUE(has(r.out,
                  "\nfailure in isolation::hangs_after_closing_descriptor_3\n"
                  "timed out after 0.2 s\n"))
      << r.out;
}

// A process the case started neither holds the run nor outlives it: it
// inherits the write end of a pipe, whose reader sees the end only once
// every holder is gone.
TEST(Isolate, WhatACaseStartedEndsWithIt) {
  int witness[2];
  ASSERT_EQ(::pipe2(witness, O_CLOEXEC), 0);
  // Inherited by the sample, its case and the process the case leaves behind.
  ASSERT_EQ(::fcntl(witness[1], F_SETFD, 0), 0);
  const auto r = run_sample({"--isolate", "--exact", "isolation::leaves_a_process_behind"});
  ::close(witness[1]);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "ok      isolation::leaves_a_process_behind\n")) << r.out;
  pollfd p{witness[0], POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(kDeadline / std::chrono::milliseconds(1)));
  char byte = 0;
  EXPECT_TRUE(ready == 1 && ::read(witness[0], &byte, 1) == 0) << "the case's process lives on";
  ::close(witness[0]);
}

// The process of an isolated row builds that row alone, whatever the size of the registry.
TEST(Isolate, ACaseProcessBuildsOnlyItsOwnCase) {
  const auto r = run_sample({"--isolate", "isolation::builds_only_its_own_row/"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "3 passed, 0 failed")) << r.out;
}

TEST(Registry, ATableRowWithAnEmptyLabelIsRefused) {
  const auto r = run_program(LABELS_SAMPLE, {"--list"});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "error: the row at position 1 of the table \"labels::row\" has an empty label\n");
}

}  // namespace
