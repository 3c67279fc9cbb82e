// A registry of sample cases for the process-level tests: one of each
// outcome, names and messages that need escaping in every format, a case
// that checks the descriptors it is given, and one that waits for a signal.
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/runner.hpp"

namespace harness = vennastrel::harness;

namespace samples {

using namespace std::string_view_literals;

HARNESS_CASE(passes) {}
HARNESS_CASE(fails_a_check) {
  harness::check_eq(std::size_t{2}, std::size_t{1});
}
HARNESS_CASE(fails_with_markup) {
  harness::fail(std::string("a <b> & \"c\" 'd'\x01 e\nsecond line"));
}
// Colour, a window title, a bell, NUL, a C1 control (CSI), the two
// noncharacters YAML forbids, a byte outside UTF-8, and what shows text other
// than it is: a right-to-left override, a zero-width space, a byte order
// mark, and a tag character beyond U+FFFF.
constexpr auto kHostile =
    "\x1b[31mred\x1b[0m \x1b]0;title\x07 nul\0 csi\xc2\x9b fffe\xef\xbf\xbe ffff\xef\xbf\xbf "
    "bad\xff"
    " rlo\u202e zwsp\u200b bom\ufeff tag\U000e0041"sv;
HARNESS_CASE(hostile) {
  harness::fail(std::string(kHostile) + "\nsecond line");
}
HARNESS_CASE(throws) {
  throw std::runtime_error("disk <full> & \"gone\"");
}
HARNESS_CASE(is_ignored) {}
HARNESS_CASE(fails_as_expected) {
  harness::fail("expected boom");
}
// Whatever the process was started with, a file a case opens takes no standard descriptor.
HARNESS_CASE(gets_no_standard_descriptor) {
  const int fd = ::open("/dev/null", O_RDONLY);
  HARNESS_ASSERT(fd > 2);
  ::close(fd);
}
// Says it runs by writing a line to $HARNESS_SAMPLE_READY, then waits until
// a signal ends the process.
HARNESS_CASE(waits_for_a_signal) {
  const char* ready = std::getenv("HARNESS_SAMPLE_READY");
  HARNESS_ASSERT(ready != nullptr);
  std::FILE* marker = std::fopen(ready, "w");
  HARNESS_ASSERT(marker != nullptr);
  std::fputs("running\n", marker);
  std::fclose(marker);
  static std::mutex mutex;
  static std::condition_variable never;
  std::unique_lock lock(mutex);
  never.wait(lock, [] { return false; });
}

harness::CaseDescriptor ignored(harness::CaseDescriptor c, std::string_view reason) {
  c.ignored = true;
  c.ignore_reason = reason;
  return c;
}
harness::CaseDescriptor expected_to_fail(harness::CaseDescriptor c) {
  c.expect_failure = harness::ExpectFailure::Yes;
  c.expected_message = "boom";
  return c;
}
harness::CaseDescriptor named(harness::CaseDescriptor c, std::string_view name) {
  c.name = name;
  return c;
}

const harness::CaseDescriptor kCases[] = {
    HARNESS_ENTRY(samples, fails_a_check),
    expected_to_fail(HARNESS_ENTRY(samples, fails_as_expected)),
    HARNESS_ENTRY(samples, fails_with_markup),
    HARNESS_ENTRY(samples, gets_no_standard_descriptor),
    named(HARNESS_ENTRY(samples, hostile), "samples::hostile \x1b]0;title\x07"sv),
    ignored(HARNESS_ENTRY(samples, is_ignored), "needs <network> & \"time\""),
    HARNESS_ENTRY(samples, passes),
    // What TAP parsers could read as a directive, an escape or a subtest.
    named(HARNESS_ENTRY(samples, passes), "samples::reads_as_plain \\#skip # TODO \\\\ {"),
    HARNESS_ENTRY(samples, throws),
    ignored(HARNESS_ENTRY(samples, waits_for_a_signal), "waits for a signal"),
};

}  // namespace samples

int main(int argc, char** argv) {
  harness::test_main(argc, argv, samples::kCases, std::size(samples::kCases));
  return 0;
}
