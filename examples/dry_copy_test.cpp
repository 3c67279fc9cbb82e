// The cases of dry-copy, run by the harness: its declaration, its parse and
// its plan, tested without starting the program.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dry_copy.hpp"
#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"
#include "vennastrel/harness/runner.hpp"

namespace cli = vennastrel::cli;
namespace harness = vennastrel::harness;

namespace {

using Paths = std::vector<std::filesystem::path>;

}  // namespace

// [problems]
// Every mistake a declaration can hold, found without running the program.
HARNESS_TEST(dry_copy_tests, declaration_has_no_problems) {
  cli::Command command("dry-copy");
  dry_copy::declare(command);
  HARNESS_CHECK(command.problems() == std::vector<cli::DeclarationProblem>());
}
// [problems]

// [parse]
// The line as a shell would pass it, program name first.
HARNESS_TEST(dry_copy_tests, sources_then_destination) {
  cli::Command command("dry-copy");
  const auto args = dry_copy::declare(command);
  command.freeze();
  const std::vector<std::string> line{"dry-copy", "-r", "a.txt", "b.txt", "backup"};
  auto matches = harness::require(command.try_parse(line), "parse");
  const auto& sources = *matches.get_many(args.sources);
  HARNESS_REQUIRE(sources.size() == 2);
  HARNESS_CHECK(sources[0] == "a.txt");
  HARNESS_CHECK(sources[1] == "b.txt");
  HARNESS_CHECK(*matches.get(args.destination) == "backup");
  HARNESS_CHECK(*matches.get(args.recursive));
  HARNESS_CHECK(!*matches.get(args.verbose));
}
// [parse]

// [table]
namespace {

struct Plan {
  std::string_view label;  // the row's name: dry_copy_tests::plans_copies/LABEL
  Paths sources;
  std::filesystem::path destination;
  std::vector<dry_copy::Copy> copies;
};
const Plan kPlans[] = {
    {"file_to_file", {"a.txt"}, "b.txt", {{"a.txt", "b.txt"}}},
    {"file_into_folder", {"a.txt"}, "backup/", {{"a.txt", "backup/a.txt"}}},
    {"files_into_folder",
     {"a.txt", "docs/b.txt"},
     "backup",
     {{"a.txt", "backup/a.txt"}, {"docs/b.txt", "backup/b.txt"}}},
    {"folder_and_file",
     {"photos/", "x"},
     "backup",
     {{"photos/", "backup/photos"}, {"x", "backup/x"}}},
};

}  // namespace

HARNESS_TABLE(dry_copy_tests, plans_copies, kPlans, row) {
  const auto copies = harness::require(dry_copy::plan(row.sources, row.destination), "plan");
  HARNESS_CHECK(copies == row.copies);
}
// [table]

// [fixture]
namespace {

// A folder of its own for each case, removed after it, even when the case fails.
struct ScratchFolder {
  ScratchFolder() { std::filesystem::create_directories(path); }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("dry-copy-tests-" + std::to_string(::getpid()));
};

}  // namespace

HARNESS_TEST_F(ScratchFolder, dry_copy_tests, plans_into_a_real_folder) {
  const auto copies = harness::require(dry_copy::plan({"a.txt"}, path / ""), "plan");
  HARNESS_REQUIRE(copies.size() == 1);
  HARNESS_CHECK(copies[0].to == path / "a.txt");
}
// [fixture]

// [ignored]
// Copying a folder into itself would never end. The plan does not see it
// yet, so the case is ignored until it does: `--ignored` runs it.
HARNESS_TEST(dry_copy_tests, refuses_a_folder_into_itself, harness::ignored("not refused yet")) {
  const auto copies = dry_copy::plan({"backup"}, "backup/");
  HARNESS_CHECK(copies.has_value() == false);
}
// [ignored]

HARNESS_TEST(dry_copy_tests, refuses_a_source_without_a_name) {
  const auto copies = dry_copy::plan({"a.txt", ".."}, "backup");
  HARNESS_REQUIRE(!copies);
  HARNESS_CHECK(copies.error() == "'..' names no file to copy into a folder");
}

// One path is a usage error, not a plan with nothing in it.
HARNESS_TEST(dry_copy_tests, one_path_is_a_usage_error) {
  cli::Command command("dry-copy");
  dry_copy::declare(command);
  command.freeze();
  const std::vector<std::string> line{"dry-copy", "backup"};
  const auto matches = command.try_parse(line);
  HARNESS_REQUIRE(!matches);
  HARNESS_CHECK(cli::kind_name(matches.error().kind()) == "MissingRequiredArgument");
}

// [entry]
int main(int argc, char** argv) {
  harness::test_main(argc, argv, harness::registered_cases());
  return 0;
}
// [entry]
