// dat2krv-assets: writes the shell completions and the manual page of dat2krv,
// generated from the same declaration that parses its command line.
//
// Statuses are the entry helper's: 0 when written, 1 when the text could not be
// written, 2 for a wrong invocation: a bad command line (a --date that is no
// calendar date, a --program no shell could complete) and a SOURCE_DATE_EPOCH
// that is no valid time, which stands in for --date.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/generate.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;
namespace fallible = vennastrel::fallible;

namespace {

using Date = std::chrono::year_month_day;

// The latest time whose date has four digits: 9999-12-31 23:59:59 UTC.
constexpr std::int64_t kLastEpochSecond = 253402300799;

std::string date_text(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// `digits` as a number when it is nothing but ASCII digits, at most
// `max_digits` of them after any leading zeros.
std::optional<std::int64_t> decimal(std::string_view digits, std::size_t max_digits) {
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() > max_digits) return std::nullopt;
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// A date written YYYY-MM-DD that is on the calendar.
fallible::Result<std::string, std::string> parse_date(std::string_view text) {
  const auto failure = fallible::fail(std::string("expected a calendar date, YYYY-MM-DD"));
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return failure;
  const auto year = decimal(text.substr(0, 4), 4);
  const auto month = decimal(text.substr(5, 2), 2);
  const auto day = decimal(text.substr(8, 2), 2);
  if (!year || !month || !day) return failure;
  const Date date{std::chrono::year(static_cast<int>(*year)),
                  std::chrono::month(static_cast<unsigned>(*month)),
                  std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return failure;
  return std::string(text);
}

fallible::Result<std::string, std::string> parse_program(std::string_view name) {
  if (auto problem = cli::completion_program_problem(name)) return fallible::fail(*problem);
  return std::string(name);
}

// What the tool writes: a completion script for each shell the library
// writes for, and the manual page.
std::vector<cli::PossibleValue> kinds() {
  auto kinds = cli::completion_shells().possible_values();
  kinds.push_back({"man", "manual page, section 1", false});
  return kinds;
}

// The handles of the values write_assets reads, each with its values' type.
struct AssetArgs {
  cli::ArgHandle<std::string> kind;
  cli::ArgHandle<std::string> output;
  cli::ArgHandle<std::string> date;
  cli::ArgHandle<std::string> program;
};

// Declares the arguments on `command`, which it freezes, and gives back their handles.
AssetArgs declare(cli::Command& command) {
  command.version("0.1.0").about("Writes the shell completions and the manual page of dat2krv");
  AssetArgs args{
      .kind = command.arg<std::string>(
          cli::Arg("kind").value_name("KIND").required().possible_values(kinds()).help(
              "What to write")),
      .output = command.arg<std::string>(
          cli::Arg("output").short_name(U'o').long_name("output").value_name("FILE").help(
              "Write to FILE instead of standard output; \"-\" is standard output")),
      .date = command.arg<std::string>(
          cli::Arg("date")
              .long_name("date")
              .value_name("YYYY-MM-DD")
              .value_parser(cli::value_parser_from<std::string>(parse_date))
              .help("The manual page's date (default: from SOURCE_DATE_EPOCH, else today)")),
      .program = command.arg<std::string>(
          cli::Arg("program")
              .long_name("program")
              .value_name("NAME")
              .default_value("dat2krv")
              .value_parser(cli::value_parser_from<std::string>(parse_program).pure())
              .help("The program name the texts are for")),
  };
  command.freeze();
  return args;
}

// The date for the manual page when none is given: reproducible when
// SOURCE_DATE_EPOCH is set, which must then be a count of seconds since
// 1970-01-01 00:00 UTC with a date in a year of four digits.
fallible::Result<std::string, std::string> default_page_date() {
  using namespace std::chrono;
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch) return date_text(Date(floor<days>(system_clock::now())));
  const auto seconds_since = decimal(epoch, 12);
  if (!seconds_since || *seconds_since > kLastEpochSecond) {
    return fallible::fail(
        "SOURCE_DATE_EPOCH must be a whole number of seconds since 1970-01-01 "
        "00:00 UTC, at most " +
        std::to_string(kLastEpochSecond) + " (9999-12-31); it is " + diagnostic::quote(epoch));
  }
  return date_text(Date(floor<days>(sys_seconds(seconds(*seconds_since)))));
}

fallible::Result<std::string, std::string> asset_text(std::string_view kind,
                                                      const std::string& program,
                                                      const std::optional<std::string>& date) {
  auto declaration = dat2krv::Args::build_command();
  if (kind == "man") {
    auto page_date = date ? fallible::Result<std::string, std::string>(*date) : default_page_date();
    if (!page_date) return page_date;
    return cli::man_page(declaration, program, *page_date);
  }
  for (const auto& shell : cli::completion_shells().rows()) {
    if (shell.text == kind) return cli::completion_script(declaration, shell.value, program);
  }
  return fallible::fail("no asset is called " + diagnostic::quote(kind));
}

int write_assets(const AssetArgs& args, cli::Matches& matches, const cli::Output& output) {
  const auto text =
      asset_text(*matches.get(args.kind), *matches.get(args.program), matches.get(args.date));
  if (!text) {
    std::fprintf(output.err, "error: %s\n", text.error().c_str());
    return cli::kExitUsageError;
  }
  const auto file = matches.get(args.output).value_or("-");
  return cli::write_file(file, *text, output) ? cli::kExitSuccess : cli::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  cli::Command command("dat2krv-assets");
  const auto args = declare(command);
  const std::vector<std::string> arguments(argv, argv + argc);
  return cli::run_command(command, arguments,
                          [&args](cli::Matches& matches, const cli::Output& output) {
                            return write_assets(args, matches, output);
                          });
}
