// The cases of dry-copy, run by the harness: its declaration, its parse and
// its plan, tested without starting the program.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dry_copy.hpp"
#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/runner.hpp"

namespace dry_copy_tests {

using Paths = std::vector<std::filesystem::path>;

// [problems]
// Every mistake a declaration can hold, found without running the program.
HARNESS_CASE(declaration_has_no_problems) {
  cli::Command command("dry-copy");
  dry_copy::declare(command);
  const auto problems = command.problems();
  HARNESS_ASSERT_MSG(problems.empty(), cli::diagnostic_form(problems.front()));
}
// [problems]

// [parse]
// The line as a shell would pass it, program name first.
HARNESS_CASE(sources_then_destination) {
  cli::Command command("dry-copy");
  const auto args = dry_copy::declare(command);
  command.freeze();
  const std::vector<std::string> line{"dry-copy", "-r", "a.txt", "b.txt", "backup"};
  auto matches = harness::require(command.try_parse(line), "parse");
  const auto& sources = *matches.get_many(args.sources);
  harness::check_eq(sources.size(), std::size_t{2});
  harness::check_path_eq(sources[0], "a.txt");
  harness::check_path_eq(sources[1], "b.txt");
  harness::check_path_eq(*matches.get(args.destination), "backup");
  HARNESS_ASSERT(*matches.get(args.recursive));
  HARNESS_ASSERT(!*matches.get(args.verbose));
}
// [parse]

// [table]
HARNESS_CASE(plans_copies) {
  struct Row {
    Paths sources;
    std::filesystem::path destination;
    std::vector<dry_copy::Copy> copies;
  };
  const Row rows[] = {
      {{"a.txt"}, "b.txt", {{"a.txt", "b.txt"}}},
      {{"a.txt"}, "backup/", {{"a.txt", "backup/a.txt"}}},
      {{"a.txt", "docs/b.txt"},
       "backup",
       {{"a.txt", "backup/a.txt"}, {"docs/b.txt", "backup/b.txt"}}},
      {{"photos/", "x"}, "backup", {{"photos/", "backup/photos"}, {"x", "backup/x"}}},
  };
  for (const auto& row : rows) {
    const auto copies = harness::require(dry_copy::plan(row.sources, row.destination), "plan");
    harness::check_eq(copies.size(), row.copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) harness::check_eq(copies[i], row.copies[i]);
  }
}
// [table]

// [ignored]
// Copying a folder into itself would never end. The plan does not see it
// yet, so the case is ignored until it does: `--ignored` runs it.
HARNESS_CASE(refuses_a_folder_into_itself) {
  const auto copies = dry_copy::plan({"backup"}, "backup/");
  harness::check_eq(copies.has_value(), false);
}
// [ignored]

HARNESS_CASE(refuses_a_source_without_a_name) {
  const auto copies = dry_copy::plan({"a.txt", ".."}, "backup");
  HARNESS_ASSERT(!copies);
  harness::check_eq(copies.error(), std::string("'..' names no file to copy into a folder"));
}

// One path is a usage error, not a plan with nothing in it.
HARNESS_CASE(one_path_is_a_usage_error) {
  cli::Command command("dry-copy");
  dry_copy::declare(command);
  command.freeze();
  const std::vector<std::string> line{"dry-copy", "backup"};
  const auto matches = command.try_parse(line);
  HARNESS_ASSERT(!matches);
  harness::check_eq(cli::kind_name(matches.error().kind()),
                    std::string_view("MissingRequiredArgument"));
}

// [registry]
constexpr harness::CaseDescriptor ignored(harness::CaseDescriptor entry, std::string_view reason) {
  entry.ignored = true;
  entry.ignore_reason = reason;
  return entry;
}

// Sorted by name, so that the cases start in an order the names predict.
constexpr harness::CaseDescriptor kCases[] = {
    HARNESS_ENTRY(dry_copy_tests, declaration_has_no_problems),
    HARNESS_ENTRY(dry_copy_tests, one_path_is_a_usage_error),
    HARNESS_ENTRY(dry_copy_tests, plans_copies),
    ignored(HARNESS_ENTRY(dry_copy_tests, refuses_a_folder_into_itself), "not refused yet"),
    HARNESS_ENTRY(dry_copy_tests, refuses_a_source_without_a_name),
    HARNESS_ENTRY(dry_copy_tests, sources_then_destination),
};
static_assert(harness::is_sorted_by_name(kCases));

}  // namespace dry_copy_tests

int main(int argc, char** argv) {
  harness::test_main(argc, argv, dry_copy_tests::kCases, std::size(dry_copy_tests::kCases));
  return 0;
}
// [registry]
