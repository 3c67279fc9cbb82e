// Declares a command, parses a line and runs one case under the harness,
// beside the consumer's own `cli`, `harness` and `diagnostic`.
#include <string>
#include <string_view>
#include <vector>

#include "own/own.hpp"
#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/value_parsers.hpp"
#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/runner.hpp"
#include "vennastrel/tools/dat2krv.hpp"

namespace vt = vennastrel;

namespace consumer {

VENNASTREL_CASE(parses_a_greeting) {
  vt::cli::Command command("greet");
  command.arg(vt::cli::Arg("name").required())
      .arg(vt::cli::Arg("loud").long_name("loud").action(vt::cli::ArgAction::SetTrue));
  const auto times = command.arg<int>(vt::cli::Arg("times").long_name("times").value_parser(
      vt::cli::integer_parser<int>({.min = 1, .max = 3})));
  command.freeze();
  const std::vector<std::string> line{"greet", "--loud", "world", "--times", "2"};
  auto matches = vt::harness::require(command.try_parse(line), "the line should parse");
  vt::harness::check_eq(matches.get_one<std::string>("name").value_or(""), std::string("world"));
  vt::harness::check_eq(matches.get(times).value_or(0), 2);
  vt::harness::check_eq(vt::diagnostic::form(vt::ArchiveProfile::Boot), std::string("Boot"));
  // The consumer's own namespaces, beside the package's.
  vt::harness::check_eq(std::string_view(cli::banner()), std::string_view("own cli"));
  vt::harness::check_eq(harness::cases(), 1);
  VENNASTREL_CHECK(std::string_view(diagnostic::form()) == "own diagnostic");
#ifndef VENNASTREL_NO_SHORT_MACROS
  // The short spellings, where the unit keeps them.
  HARNESS_CHECK(harness::cases() == 1);
#endif
}

#ifdef VENNASTREL_NO_SHORT_MACROS
// The consumer's own framework's spellings, which the harness left free.
HARNESS_CASE(own) {
  return HARNESS_CHECK(cli::banner() != nullptr);
}
#endif

constexpr vt::harness::CaseDescriptor kCases[] = {VENNASTREL_ENTRY(consumer, parses_a_greeting)};

}  // namespace consumer

int main(int argc, char** argv) {
#ifdef VENNASTREL_NO_SHORT_MACROS
  if (HARNESS_ENTRY(consumer, own)() != 0) return 1;
#endif
  vt::harness::test_main(argc, argv, consumer::kCases, 1);
  return 0;
}
