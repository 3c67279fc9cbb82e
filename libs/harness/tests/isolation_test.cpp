// --isolate: a case that crashes, aborts, exits or hangs fails alone, with
// what ended it named, and the run goes on.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

// Runs the sample with `arguments`, its standard output in a temporary file.
Outcome run_sample(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), ISOLATION_SAMPLE);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
  // A crash must reach the harness as a signal, not as a sanitizer's report.
  std::vector<std::string> environment = {"ASAN_OPTIONS=handle_segv=0:handle_abort=0"};
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) environment.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  Outcome outcome;
  if (posix_spawn(&pid, ISOLATION_SAMPLE, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::rewind(out);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
    outcome.out.append(buffer, n);
  }
  std::fclose(out);
  return outcome;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Isolate, EachWayOfEndingTheProcessFailsOnlyItsCase) {
  const auto r = run_sample({"--isolate", "--skip", "hangs"});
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
           "1 passed, 5 failed, 0 ignored, 1 filtered out",
       }) {
    EXPECT_TRUE(has(r.out, part)) << part << "\nin:\n" << r.out;
  }
}

TEST(Isolate, AHungCaseIsKilledAtItsTimeLimit) {
  const auto r = run_sample({"--isolate", "--timeout", "0.2", "--exact", "isolation::hangs"});
  EXPECT_EQ(r.status, 101) << r.out;
  EXPECT_TRUE(has(r.out, "\nfailure in isolation::hangs\ntimed out after 0.2 s\n")) << r.out;
}

TEST(Isolate, WithoutItTheSameCasesPassAsOnAThread) {
  const auto r = run_sample({"--exact", "isolation::passes"});
  EXPECT_EQ(r.status, 0) << r.out;
  const auto isolated = run_sample({"--isolate", "--exact", "isolation::passes"});
  EXPECT_EQ(isolated.status, 0) << isolated.out;
}

}  // namespace
