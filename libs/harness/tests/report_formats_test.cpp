// The report formats' table: each row is what the options offer, so that a
// format is added by its file and its row alone.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "options.hpp"
#include "report.hpp"

namespace harness = vennastrel::harness;

namespace {

// Puts "tests" in front as the program name, then parses with a command built on the first call
// and kept. A parse error counts as a test failure, printed in diagnostic form, and default
// Options come back so the caller's checks still run.
harness::Options parsed(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "tests");
  static const auto command = harness::options_command();
  auto options = harness::parse_options(command, arguments);
  EXPECT_TRUE(options) << (options ? "" : vennastrel::cli::diagnostic_form(options.error()));
  return options ? *options : harness::Options{};
}

// Walks every row of the table: unique names, a maker, and a summary or file help. A row with a
// summary is accepted by --format NAME and one without is refused there. A row with file help is
// accepted as --NAME PATH. With no options, the first row is the format.
TEST(ReportFormats, EachRowIsOfferedByTheOptionsItNames) {
  std::set<std::string_view> names;
  for (const auto* format : harness::report_formats()) {
    SCOPED_TRACE(std::string(format->name));
    EXPECT_TRUE(names.insert(format->name).second);
    EXPECT_NE(format->make, nullptr);
    EXPECT_FALSE(format->summary.empty() && format->file_help.empty());
    EXPECT_EQ(harness::find_report_format(format->name), format);
    const std::string name(format->name);
    if (!format->summary.empty()) {
      EXPECT_EQ(parsed({"--format", name}).format, format);
    } else {
      const auto command = harness::options_command();
      EXPECT_FALSE(
          harness::parse_options(command, std::vector<std::string>{"tests", "--format", name}));
    }
    if (!format->file_help.empty()) {
      const auto options = parsed({"--" + name, "report.out"});
      ASSERT_EQ(options.files.size(), 1u);
      EXPECT_EQ(options.files[0].format, format);
      EXPECT_EQ(options.files[0].path, "report.out");
    }
  }
  EXPECT_EQ(parsed({}).format, harness::report_formats().front());
  EXPECT_EQ(harness::find_report_format("xml"), nullptr);
}

// The files are made in the table's order, whatever the line's.
TEST(ReportFormats, FileReportsFollowTheTable) {
  // The line gives junit, tap, json; the files must come back as json, tap, junit.
  const auto options = parsed({"--junit", "a.xml", "--tap", "b.tap", "--json", "c.jsonl"});
  std::vector<std::string_view> order;
  for (const auto& file : options.files) order.push_back(file.format->name);
  EXPECT_EQ(order, (std::vector<std::string_view>{"json", "tap", "junit"}));
}

}  // namespace
