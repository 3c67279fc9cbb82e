// The messages of failed checks, and path equality by components.
#include "vennastrel/harness/check.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace harness = vennastrel::harness;

namespace {

// Returns the message of the CheckFailure the check throws, or "<no failure>" when it returns
// normally; any other exception leaves the test.
template <typename Check>
std::string failure_of(Check&& check) {
  try {
    check();
  } catch (const harness::CheckFailure& failure) {
    return failure.message;
  }
  return "<no failure>";
}

TEST(CheckEq, ThreeLineMessageFromDiagnosticForms) {
  EXPECT_EQ(failure_of([] { harness::check_eq(std::size_t{2}, std::size_t{1}); }),
            "assertion `left == right` failed\n  left: 2\n right: 1");
  // An empty optional is shown as None and a set one as Some with its value quoted.
  EXPECT_EQ(failure_of([] {
              harness::check_eq(std::optional<std::string>(),
                                std::optional<std::string>("eor/portal"));
            }),
            "assertion `left == right` failed\n  left: None\n right: Some(\"eor/portal\")");
  // The quote inside the left string is escaped in its quoted form, so a"b is shown as "a\"b".
  EXPECT_EQ(failure_of([] { harness::check_eq(std::string("a\"b"), std::string("a")); }),
            "assertion `left == right` failed\n  left: \"a\\\"b\"\n right: \"a\"");
  EXPECT_EQ(failure_of([] { harness::check_eq(1, 1); }), "<no failure>");
}

TEST(CheckPathEq, MismatchQuotesBothPaths) {
  EXPECT_EQ(failure_of([] { harness::check_path_eq("derived", "derived=test.krv"); }),
            "assertion `left == right` failed\n  left: \"derived\"\n right: \"derived=test.krv\"");
}

TEST(PathsEqual, ComparesComponents) {
  // Each pair is checked both ways, so paths_equal must agree in either order. Repeated slashes, a
  // trailing slash and inner "." compare equal; a leading "./", "..", and a leading slash stay
  // significant, while two leading slashes equal one.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"a/b/", "a/b", true},  {"a//b", "a/b", true},
      {"a/./b", "a/b", true}, {"./a", "a", false},
      {"./a", "./a", true},   {"a/..", "a", false},
      {"a/../b", "b", false}, {"/a", "a", false},
      {"//a", "/a", true},    {"a/.", "a", true},
      {".", "", false},       {"", "", true},
      {"a/b", "a/c", false},  {"derived=test.krv", "derived=test.krv", true},
  };
  for (const auto& [a, b, equal] : cases) {
    EXPECT_EQ(harness::paths_equal(a, b), equal) << a << " vs " << b;
    EXPECT_EQ(harness::paths_equal(b, a), equal) << b << " vs " << a;
  }
}

struct Broken {
  int code;
};
// The text the failure message shows for a Broken error, as the expected "Broken(7)" below bears
// out.
std::string diagnostic_form(const Broken& broken) {
  return "Broken(" + std::to_string(broken.code) + ")";
}

// A result with the members require is given here: conversion to bool for success, * for the value
// and error() for the failure.
struct FakeResult {
  bool ok;
  int value;
  explicit operator bool() const { return ok; }
  int operator*() const { return value; }
  Broken error() const { return {value}; }
};

TEST(Require, StepTextThenTheErrorsForm) {
  EXPECT_EQ(harness::require(FakeResult{true, 5}, "should work"), 5);
  EXPECT_EQ(failure_of([] {
              (void)harness::require(FakeResult{false, 7}, "default args should parse");
            }),
            "default args should parse: Broken(7)");
}

TEST(Assert, MessageIsTheConditionAsWritten) {
  const std::string help = "text";
  // The message is the condition's source text, with its inner quotes escaped.
  EXPECT_EQ(failure_of([&] { HARNESS_ASSERT(help.find("namespace=path") != std::string::npos); }),
            "assertion failed: help.find(\"namespace=path\") != std::string::npos");
  EXPECT_EQ(failure_of([&] { HARNESS_ASSERT_MSG(help.empty(), "got:\n" + help); }), "got:\ntext");
}

TEST(CheckFailure, RecordsWhereTheCheckStands) {
  // __LINE__ + 2 is the line of the check_eq call; a line added or removed between them breaks the
  // test.
  const auto line = __LINE__ + 2;
  try {
    harness::check_eq(1, 2);
    ADD_FAILURE() << "the check did not stop the case";
  } catch (const harness::CheckFailure& failure) {
    EXPECT_EQ(failure.where.line, static_cast<std::uint32_t>(line));
    // The recorded file is the path relative to the source root, not an absolute one.
    EXPECT_STREQ(failure.where.file, "libs/harness/tests/check_test.cpp");
  }
}

}  // namespace
