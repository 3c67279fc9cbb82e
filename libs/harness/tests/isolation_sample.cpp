// Cases that end their process in every way but returning, for the tests
// of --isolate: each must fail alone while the others go on.
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

HARNESS_TEST(isolation, aborts) {
  std::abort();
}

HARNESS_TEST(isolation, crashes) {
  std::raise(SIGSEGV);
}

HARNESS_TEST(isolation, exits) {
  std::exit(3);
}

HARNESS_TEST(isolation, exits_with_success) {
  std::exit(0);
}

HARNESS_TEST(isolation, fails_two_checks) {
  HARNESS_CHECK(1 + 1 == 3);
  HARNESS_REQUIRE(2 + 2 == 5);
}

// Never returns, so that only its time limit ends it.
HARNESS_TEST(isolation, hangs) {
  static std::mutex mutex;
  static std::condition_variable never;
  std::unique_lock lock(mutex);
  never.wait(lock, [] { return false; });
}

HARNESS_TEST(isolation, passes) {
  HARNESS_CHECK(1 + 1 == 2);
}
