// The self-test registry: its entries, their order and where they point.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "self_tests.hpp"
#include "vennastrel/harness/runner.hpp"

namespace harness = vennastrel::harness;

namespace {

// Reads a file under VENNASTREL_SOURCE_ROOT line by line. A file that cannot be opened gives an
// empty vector, so the bounds assertion of the caller fails for any nonzero line.
std::vector<std::string> source_lines(std::string_view file) {
  std::ifstream in(std::string(VENNASTREL_SOURCE_ROOT) + "/" + std::string(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The expected names are sorted bytewise, so the registry must return them in that order. Every
// case must also be plain: not ignored, not expected to fail, and neither compile-only nor
// compile-fail.
TEST(Registry, FourCasesInByteOrderOfTheirNames) {
  const auto cases = tests::registry();
  std::vector<std::string_view> names;
  for (const auto& c : cases) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{
                       "tests::args_default_profile_is_full",
                       "tests::args_parse_multiple_inputs_with_explicit_namespaces",
                       "tests::cli_help_describes_positional_io",
                       "tests::output_path_is_not_parsed_as_namespaced_input",
                   }));
  for (const auto& c : cases) {
    EXPECT_FALSE(c.ignored);
    EXPECT_EQ(c.expect_failure, harness::ExpectFailure::No);
    EXPECT_FALSE(c.compile_fail || c.compile_only);
    EXPECT_EQ(c.kind, harness::CaseKind::Unclassified);
    EXPECT_NE(c.function, nullptr);
  }
}

// Each site is a single line of the dat2krv source. Its columns are 1-based with an exclusive end,
// and the text they cover must be the case name after its "tests::" prefix.
TEST(Registry, SitesPointAtTheFunctionNames) {
  for (const auto& c : tests::registry()) {
    EXPECT_EQ(c.site.file, "apps/vennastrel-tools/src/bin/dat2krv.cpp");
    const auto lines = source_lines(c.site.file);
    ASSERT_LE(c.site.start_line, lines.size());
    EXPECT_EQ(c.site.start_line, c.site.end_line);
    const auto& line = lines[c.site.start_line - 1];
    const auto function = c.name.substr(c.name.find("::") + 2);
    ASSERT_GE(line.size(), c.site.end_column - 1) << line;
    EXPECT_EQ(line.substr(c.site.start_column - 1, c.site.end_column - c.site.start_column),
              function);
  }
}

// Runs every registered case through the harness on four threads, with the output going to a
// temporary file. The exit status must be 0.
TEST(SelfTests, AllFourPass) {
  harness::RunContext context;
  context.out = std::tmpfile();
  const std::vector<std::string> arguments{"dat2krv", "--test-threads", "4"};
  EXPECT_EQ(harness::run(tests::registry(), arguments, context), 0);
  std::fclose(context.out);
}

}  // namespace
