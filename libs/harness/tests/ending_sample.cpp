// Cases that end their process in every way but returning, run without
// --isolate, and cases that print or wait, for the tests of what the
// harness reports when a case ends the process that runs it.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace harness = vennastrel::harness;

namespace {

// Deep enough to overflow any stack; the bound only keeps the compiler from
// calling it infinite.
int deeper(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == std::numeric_limits<int>::max()) return frame[0];
  return deeper(depth + 1) + frame[0];
}

}  // namespace

HARNESS_TEST(ending, aborts) {
  std::abort();
}

HARNESS_TEST(ending, crashes) {
  std::raise(SIGSEGV);
}

HARNESS_TEST(ending, exits) {
  std::exit(3);
}

HARNESS_TEST(ending, exits_with_success) {
  std::exit(0);
}

HARNESS_TEST(ending, exits_at_once) {
  ::_exit(0);
}

HARNESS_TEST(ending, overflows_its_stack) {
  HARNESS_CHECK(deeper(0) != 0);
}

HARNESS_TEST(ending, passes) {
  HARNESS_CHECK(1 + 1 == 2);
}

HARNESS_TEST(ending, then_exits) {
  std::exit(0);
}

// Says it runs by writing a line to $HARNESS_SAMPLE_READY, then waits until
// a signal ends the run.
HARNESS_TEST(ending, waits_for_a_signal, harness::ignored("waits for a signal")) {
  const char* ready = std::getenv("HARNESS_SAMPLE_READY");
  HARNESS_REQUIRE(ready != nullptr);
  std::FILE* marker = std::fopen(ready, "w");
  HARNESS_REQUIRE(marker != nullptr);
  std::fputs("running\n", marker);
  std::fclose(marker);
  while (true) ::pause();
}

// What a machine-readable report on standard output could take for its own.
HARNESS_TEST(ending, prints_to_standard_output) {
  std::fputs("{\"event\":\"case_finished\",\"name\":\"fake\",\"outcome\":\"failed\"}\n", stdout);
  std::fputs("not ok 1 - fake\n", stdout);
  std::fflush(stdout);
}
