// Declares a command, parses a line and runs one case under the harness.
#include <string>
#include <vector>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/value_parsers.hpp"
#include "vennastrel/tools/dat2krv.hpp"
#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/runner.hpp"

namespace cli = vennastrel::cli;
namespace harness = vennastrel::harness;
namespace diagnostic = vennastrel::diagnostic;

namespace consumer {

HARNESS_CASE(parses_a_greeting) {
  cli::Command command("greet");
  command.arg(cli::Arg("name").required())
      .arg(cli::Arg("loud").long_name("loud").action(cli::ArgAction::SetTrue));
  const auto times = command.arg<int>(cli::Arg("times").long_name("times").value_parser(
      cli::integer_parser<int>({.min = 1, .max = 3})));
  command.freeze();
  const std::vector<std::string> line{"greet", "--loud", "world", "--times", "2"};
  auto matches = harness::require(command.try_parse(line), "the line should parse");
  harness::check_eq(matches.get_one<std::string>("name").value_or(""), std::string("world"));
  harness::check_eq(matches.get(times).value_or(0), 2);
  harness::check_eq(diagnostic::form(vennastrel::ArchiveProfile::Boot), std::string("Boot"));
}

constexpr harness::CaseDescriptor kCases[] = {HARNESS_ENTRY(consumer, parses_a_greeting)};

}  // namespace consumer

int main(int argc, char** argv) {
  harness::test_main(argc, argv, consumer::kCases, 1);
  return 0;
}
