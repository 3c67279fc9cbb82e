// Cases that register themselves, for the tests of checks, fixtures and
// tables: each shows one behaviour in the report of a run.
#include "registered_samples.hpp"

#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace harness = vennastrel::harness;

namespace {

enum class Color { Red = 1, Green = 2 };
struct Opaque {
  int a, b;
  bool operator==(const Opaque&) const = default;
};
struct Shown {
  int code;
  bool operator==(const Shown&) const = default;
};
std::string diagnostic_form(const Shown& shown) {
  return "Shown(" + std::to_string(shown.code) + ")";
}

}  // namespace

std::vector<std::string>& registered_samples::events() {
  static std::vector<std::string> log;
  return log;
}

// Every failure of the case, in order; the fatal one ends it.
HARNESS_TEST(checks, report_every_failure_in_order) {
  const int count = 2;
  HARNESS_CHECK(count == 3);
  HARNESS_CHECK(count + 1 != 3);
  HARNESS_CHECK(std::string("left") < std::string("abc"));
  HARNESS_REQUIRE(count >= 5);
  HARNESS_CHECK(count == 99);  // not reached
}

// The sides in their forms: diagnostic form, stream, placeholder.
HARNESS_TEST(checks, show_both_sides) {
  HARNESS_CHECK(std::optional<std::string>("a\"b") == std::optional<std::string>());
  HARNESS_CHECK(Shown{1} == Shown{2});
  HARNESS_CHECK(Opaque{1, 2} == Opaque{1, 3});
  HARNESS_CHECK(Color::Red == Color::Green);
  HARNESS_CHECK(std::vector<int>{1, 2} == std::vector<int>{1, 3});
  HARNESS_CHECK(0.1 + 0.2 == 0.3);
  HARNESS_CHECK('a' == 'b');
  HARNESS_CHECK(-1 > 1u);
}

HARNESS_TEST(checks, pass_quietly) {
  HARNESS_CHECK(-1 < 1u);
  HARNESS_CHECK(std::string_view("x") == "x");
  HARNESS_CHECK(true);
  HARNESS_REQUIRE(1 <= 1);
  HARNESS_CHECK_THROWS(std::invalid_argument, std::stoi("x"));
  HARNESS_CHECK_NOTHROW(std::stoi("1"));
}

HARNESS_TEST(checks, name_exceptions) {
  HARNESS_CHECK_THROWS(std::out_of_range, std::stoi("x"));
  HARNESS_CHECK_THROWS(std::logic_error, (void)0);
  HARNESS_CHECK_NOTHROW(throw std::runtime_error("disk full"));
  HARNESS_CHECK_NOTHROW(throw 7);
}

namespace {

// Says when it is made and unmade, so that a test sees both around the case.
struct Scratch {
  Scratch() { registered_samples::events().push_back("set up"); }
  ~Scratch() { registered_samples::events().push_back("torn down"); }
  std::map<std::string, int> counts{{"a", 1}};
};

}  // namespace

HARNESS_TEST_F(Scratch, fixtures, run_around_a_failing_case) {
  registered_samples::events().push_back("case sees " + std::to_string(counts["a"]));
  HARNESS_REQUIRE(counts.size() == 2);
}

namespace {

struct Doubling {
  std::string_view label;
  int input;
  int expected;
};
constexpr Doubling kDoublings[] = {
    {"zero", 0, 0},
    {"one", 1, 2},
    {"wrong", 2, 5},
};
const std::vector<int> kUnlabelled = {1, 2};

}  // namespace

HARNESS_TABLE(tables, double, kDoublings, row) {
  HARNESS_CHECK(row.input * 2 == row.expected);
}

HARNESS_TABLE(tables, positive, kUnlabelled, value) {
  HARNESS_CHECK(value > 0);
}

HARNESS_TEST(marks, fail_as_expected, harness::expected_to_fail("boom")) {
  harness::fail("boom: as expected");
}

HARNESS_TEST(marks, ignored_with_a_reason, harness::ignored("needs a network"),
             harness::of_kind(harness::CaseKind::Integration)) {
  harness::fail("an ignored case ran");
}
