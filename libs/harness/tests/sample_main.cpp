// A registry of sample cases for the report-format tests: one of each
// outcome, and a name and messages that need escaping in every format.
#include <stdexcept>
#include <string>

#include "harness/case.hpp"
#include "harness/check.hpp"
#include "harness/runner.hpp"

namespace samples {

HARNESS_CASE(passes) {}
HARNESS_CASE(fails_a_check) {
  harness::check_eq(std::size_t{2}, std::size_t{1});
}
HARNESS_CASE(fails_with_markup) {
  harness::fail(std::string("a <b> & \"c\" 'd'\x01 e\nsecond line"));
}
HARNESS_CASE(throws) {
  throw std::runtime_error("disk <full> & \"gone\"");
}
HARNESS_CASE(is_ignored) {}
HARNESS_CASE(fails_as_expected) {
  harness::fail("expected boom");
}

harness::CaseDescriptor ignored(harness::CaseDescriptor c) {
  c.ignored = true;
  c.ignore_reason = "needs <network> & \"time\"";
  return c;
}
harness::CaseDescriptor expected_to_fail(harness::CaseDescriptor c) {
  c.expect_failure = harness::ExpectFailure::Yes;
  c.expected_message = "boom";
  return c;
}

const harness::CaseDescriptor kCases[] = {
    HARNESS_ENTRY(samples, fails_a_check),
    expected_to_fail(HARNESS_ENTRY(samples, fails_as_expected)),
    HARNESS_ENTRY(samples, fails_with_markup),
    ignored(HARNESS_ENTRY(samples, is_ignored)),
    HARNESS_ENTRY(samples, passes),
    HARNESS_ENTRY(samples, throws),
};

}  // namespace samples

int main(int argc, char** argv) {
  harness::test_main(argc, argv, samples::kCases, std::size(samples::kCases));
  return 0;
}
