#include "options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace harness {
namespace {

constexpr const char* kSelection = "Selection";
constexpr const char* kExecution = "Execution";
constexpr const char* kOutput = "Output";

// What a count counts, for its messages: "1 thread", "1024 threads".
struct Unit {
  const char* one = "";
  const char* many = "";
};

template <typename Number>
std::string amount(Number value, Unit unit) {
  const char* name = value == 1 ? unit.one : unit.many;
  return std::to_string(value) + (*name ? " " : "") + name;
}

// A count written as decimal digits, between `least` and `most`.
template <typename Number>
fallible::Result<Number, std::string> whole_number(std::string_view text, Number least, Number most,
                                                   Unit unit = {}) {
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return fallible::fail(std::string("expected a whole number"));
  Number value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && value > most)) {
    return fallible::fail("too large; the maximum is " + amount(most, unit));
  }
  if (value < least) return fallible::fail("too small; the minimum is " + amount(least, unit));
  return value;
}

// Whether a number too far from 1 for a double is tiny rather than huge: by
// the sign of its exponent, or without one, by a whole part of zeros.
bool beyond_a_double_is_tiny(std::string_view text) {
  const auto exponent = text.find_first_of("eE");
  if (exponent != std::string_view::npos) return text.substr(exponent + 1).starts_with('-');
  const auto whole = text.substr(0, text.find('.'));
  return whole.find_first_not_of("+0") == std::string_view::npos;
}

// Seconds from kMinTimeoutSeconds to kMaxTimeoutSeconds; whatever the text,
// the value converts to any clock's duration without overflow.
fallible::Result<double, std::string> timeout_seconds(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole_text = !text.empty() && end == text.data() + text.size();
  if (!whole_text || (ec != std::errc() && ec != std::errc::result_out_of_range) ||
      std::isnan(value)) {
    return fallible::fail(std::string("expected a number of seconds"));
  }
  const auto too_small = "too small; the minimum is " + seconds_text(kMinTimeoutSeconds) + " s";
  if (text.starts_with('-')) return fallible::fail(too_small);
  if (ec == std::errc::result_out_of_range && beyond_a_double_is_tiny(text)) {
    return fallible::fail(too_small);
  }
  if (value < kMinTimeoutSeconds && ec != std::errc::result_out_of_range) {
    return fallible::fail(too_small);
  }
  if (ec == std::errc::result_out_of_range || value > kMaxTimeoutSeconds) {
    return fallible::fail("too large; the maximum is " + seconds_text(kMaxTimeoutSeconds) + " s");
  }
  return value;
}

std::vector<cli::PossibleValue> choices(
    std::initializer_list<std::pair<const char*, const char*>> values) {
  std::vector<cli::PossibleValue> out;
  for (const auto& [text, help] : values) out.push_back({text, help, false});
  return out;
}

}  // namespace

std::string seconds_text(double seconds, const char* format) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, seconds);
  return buffer;
}

cli::Command options_command() {
  using cli::Arg;
  using cli::ArgAction;
  cli::Command command("harness");
  command.about("Runs the registered test cases and reports each outcome")
      .after_help(
          "Exit status: 0 when every selected case passed, also when none was selected;\n"
          "101 when a case failed or timed out, or the harness met an error;\n"
          "128 + the signal's number when SIGINT or SIGTERM stopped the run, after the reports.")
      .arg(Arg("filters")
               .value_name("FILTER")
               .num_values(cli::at_least(1))
               .action(ArgAction::Append)
               .help("Run only the cases whose name contains one of the filters"))
      .arg(Arg("exact")
               .long_name("exact")
               .action(ArgAction::SetTrue)
               .help_heading(kSelection)
               .help("Match the filters against whole case names"))
      .arg(Arg("skip")
               .long_name("skip")
               .value_name("FILTER")
               .action(ArgAction::Append)
               .help_heading(kSelection)
               .help("Leave out the cases that match FILTER; may be repeated"))
      .arg(Arg("ignored")
               .long_name("ignored")
               .action(ArgAction::SetTrue)
               .help_heading(kSelection)
               .help("Run only the ignored cases"))
      .arg(Arg("include_ignored")
               .long_name("include-ignored")
               .action(ArgAction::SetTrue)
               .help_heading(kSelection)
               .help("Run the ignored cases as well"))
      .arg(Arg("test_threads")
               .long_name("test-threads")
               .value_name("N")
               .value_parser(cli::value_parser_from<std::size_t>([](std::string_view text) {
                 return whole_number<std::size_t>(text, 1, kMaxThreads, {"thread", "threads"});
               }))
               .help_heading(kExecution)
               .help("Run at most N cases at once, 1 to " + std::to_string(kMaxThreads) +
                     " [default: one per processor]"))
      .arg(Arg("shuffle")
               .long_name("shuffle")
               .action(ArgAction::SetTrue)
               .help_heading(kExecution)
               .help("Start the cases in a random order; the seed is reported"))
      .arg(
          Arg("shuffle_seed")
              .long_name("shuffle-seed")
              .value_name("SEED")
              .value_parser(cli::value_parser_from<std::uint64_t>([](std::string_view text) {
                return whole_number<std::uint64_t>(text, 0,
                                                   std::numeric_limits<std::uint64_t>::max());
              }))
              .help_heading(kExecution)
              .help("Shuffle with this seed, to start the cases in the same order again")
              .long_help("Shuffle with this seed, to start the cases in the same order again; with "
                         "--test-threads 1 they are also reported in that order"))
      .arg(Arg("repeat")
               .long_name("repeat")
               .value_name("N")
               .value_parser(cli::value_parser_from<std::size_t>([](std::string_view text) {
                 return whole_number<std::size_t>(text, 1, kMaxRepeat, {"run", "runs"});
               }))
               .help_heading(kExecution)
               .help("Run every selected case N times, 1 to " + std::to_string(kMaxRepeat) +
                     ", and at most " + std::to_string(kMaxRuns) +
                     " case runs in all [default: 1]"))
      .arg(Arg("fail_fast")
               .long_name("fail-fast")
               .action(ArgAction::SetTrue)
               .help_heading(kExecution)
               .help("Start no new case after the first failure"))
      .arg(Arg("timeout")
               .long_name("timeout")
               .value_name("SECONDS")
               .value_parser(cli::value_parser_from<double>(timeout_seconds))
               .help_heading(kExecution)
               .help("Fail a case that runs longer than SECONDS, " +
                     seconds_text(kMinTimeoutSeconds) + " to " + seconds_text(kMaxTimeoutSeconds) +
                     " [default: no limit]"))
      .arg(Arg("list")
               .long_name("list")
               .action(ArgAction::SetTrue)
               .help_heading(kOutput)
               .help("List the selected cases instead of running them")
               .long_help("List the selected cases instead of running them: a name a line, or with "
                          "--format json a JSON object a line (name, file, line, ignored)"))
      .arg(
          Arg("format")
              .long_name("format")
              .value_name("FORMAT")
              .possible_values(choices({{"pretty", "a line a case, then the failures"},
                                        {"terse", "a character a case, then the failures"},
                                        {"json", "a JSON object a line for each event"},
                                        {"tap", "TAP version 14"}}))
              .default_value("pretty")
              .help_heading(kOutput)
              .help("The report on standard output")
              .long_help("The report on standard output; pretty, terse and TAP report the cases in "
                         "the order they finish, JSON the events as they happen"))
      .arg(Arg("quiet")
               .short_name(U'q')
               .long_name("quiet")
               .action(ArgAction::SetTrue)
               .help_heading(kOutput)
               .help("Short for --format terse"))
      .arg(Arg("junit").long_name("junit").value_name("PATH").help_heading(kOutput).help(
          "Also write a JUnit XML report to PATH, created before any case runs"))
      .arg(Arg("color")
               .long_name("color")
               .value_name("WHEN")
               .possible_values(choices(
                   {{"auto", "by the stream, NO_COLOR, CLICOLOR_FORCE, FORCE_COLOR and TERM"},
                    {"always", ""},
                    {"never", ""}}))
               .default_value("auto")
               .help_heading(kOutput)
               .help("Colour the report and the harness's messages"));
  return command;
}

fallible::Result<Options, cli::Error> parse_options(cli::Command& command,
                                                    std::span<const std::string> arguments) {
  auto matches = command.try_parse(arguments);
  if (!matches) return fallible::fail(std::move(matches).error());
  const auto flag = [&](const char* id) { return matches->get_one<bool>(id).value_or(false); };
  const auto texts = [&](const char* id) {
    return matches->remove_many<std::string>(id).value_or(std::vector<std::string>());
  };
  Options options;
  options.filters = texts("filters");
  options.exact = flag("exact");
  options.skip = texts("skip");
  options.ignored_only = flag("ignored");
  options.include_ignored = flag("include_ignored");
  options.threads = matches->get_one<std::size_t>("test_threads").value_or(0);
  options.shuffle_seed = matches->get_one<std::uint64_t>("shuffle_seed");
  options.shuffle = flag("shuffle") || options.shuffle_seed.has_value();
  options.repeat = matches->get_one<std::size_t>("repeat").value_or(1);
  options.fail_fast = flag("fail_fast");
  options.timeout_seconds = matches->get_one<double>("timeout");
  options.list = flag("list");
  options.junit_path = matches->get_one<std::string>("junit");
  const auto format = matches->get_one<std::string>("format").value_or("pretty");
  options.format = format == "terse"  ? Format::Terse
                   : format == "json" ? Format::Json
                   : format == "tap"  ? Format::Tap
                                      : Format::Pretty;
  const auto color = matches->get_one<std::string>("color").value_or("auto");
  options.color = color == "always"  ? cli::ColorChoice::Always
                  : color == "never" ? cli::ColorChoice::Never
                                     : cli::ColorChoice::Auto;

  const auto conflict = [&](const char* argument, const char* prior) {
    return fallible::fail(std::move(cli::Error::argument_conflict(argument, prior).bind(command)));
  };
  if (options.ignored_only && options.include_ignored)
    return conflict("--include-ignored", "--ignored");
  if (flag("quiet")) {
    const bool other_format = matches->source("format") == cli::ValueSource::CommandLine &&
                              options.format != Format::Terse;
    if (other_format) return conflict("--quiet", "--format");
    options.format = Format::Terse;
  }
  return options;
}

}  // namespace harness
