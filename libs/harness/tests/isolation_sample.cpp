// Cases that end their process in every way but returning, or that meddle
// with what the harness keeps for them, for the tests of --isolate: each
// must fail alone, or pass, while the others go on.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace harness = vennastrel::harness;

namespace {

// Blocks for ever: nobody writes to the pipe it reads.
[[noreturn]] void block_for_ever() {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  char byte;
  while (true) (void)::read(fds[0], &byte, 1);
}

}  // namespace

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

HARNESS_TEST(isolation, crashes_as_expected, harness::expected_to_fail("SIGSEGV")) {
  std::raise(SIGSEGV);
}

HARNESS_TEST(isolation, checks_on_a_helper_thread) {
  std::thread([] { HARNESS_CHECK(1 + 1 == 3); }).join();
}

HARNESS_TEST(isolation, requires_on_a_helper_thread) {
  std::thread([] { HARNESS_REQUIRE(2 + 2 == 5); }).join();
}

HARNESS_TEST(isolation, throws_on_a_helper_thread) {
  std::thread([] { throw std::runtime_error("disk on fire"); }).join();
}

// The descriptor the result once went to is the case's to use: here it
// becomes a file of the case's own, left open (HARNESS_SAMPLE_FILE names it).
HARNESS_TEST(isolation, reuses_descriptor_3) {
  ::close(3);
  const char* path = std::getenv("HARNESS_SAMPLE_FILE");
  const int fd = ::open(path ? path : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  HARNESS_REQUIRE(fd >= 0);
  constexpr std::string_view kData = "the case's own data\n";
  HARNESS_REQUIRE(::write(fd, kData.data(), kData.size()) == static_cast<ssize_t>(kData.size()));
}

HARNESS_TEST(isolation, hangs_after_closing_descriptor_3) {
  ::close(3);
  block_for_ever();
}

// A process of the case's own that would never end, holding every
// descriptor the case had; the case returns at once.
HARNESS_TEST(isolation, leaves_a_process_behind) {
  const pid_t pid = ::fork();
  if (pid == 0) block_for_ever();
  HARNESS_REQUIRE(pid > 0);
}

namespace {

// A label that counts how often it is read: the process of an isolated row
// reads only its own.
std::atomic<int> g_labels_read{0};
struct CountedLabel {
  const char* text;
  operator const char*() const {
    ++g_labels_read;
    return text;
  }
};
struct Counted {
  CountedLabel label;
};
constexpr Counted kCounted[] = {{{"a"}}, {{"b"}}, {{"c"}}};

}  // namespace

// Run with --isolate only: its process builds its own row and no other case.
HARNESS_TABLE(isolation, builds_only_its_own_row, kCounted, row) {
  HARNESS_CHECK(harness::registered_cases().size() == 1u);
  HARNESS_CHECK(g_labels_read.load() == 1);
  HARNESS_CHECK(row.label.text[0] != '\0');
}

// A skip and a warning come back from the case's process.
HARNESS_TEST(isolation, written_skips_and_warns) {
  HARNESS_WARN(1 == 2);
  harness::skip("later");
}

// The run's subcase filters reach the case's process: with --subcase b it passes.
HARNESS_TEST(isolation, written_subcases) {
  HARNESS_SUBCASE("a") {
    HARNESS_CHECK(1 == 2);
  }
  HARNESS_SUBCASE("b") {
    HARNESS_CHECK(2 == 2);
  }
}
