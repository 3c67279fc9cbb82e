/*
 * Declares the harness's command line and turns one parse of it into Options. options_command
 * declares every argument, takes the --format choices and one file option per format from the
 * report format table, and freezes the command. parse_options runs the command over the arguments
 * and copies each match into an Options field. It then applies two rules that cross options:
 * --ignored against --include-ignored, and --quiet against a --format given on the command line.
 * Both functions walk report_formats() in the same order and skip the same formats, so every file
 * option declared is read back under the same id.
 */
#include "options.hpp"

#include <cstdio>

#include "registered.hpp"
#include "report.hpp"
#include "vennastrel/cli/value_parsers.hpp"

namespace vennastrel::harness {
namespace {

// Help headings that group the options; each is named by one shared string so every option in a
// group shows the same heading.
constexpr const char* kSelection = "Selection";
constexpr const char* kExecution = "Execution";
constexpr const char* kOutput = "Output";

// The reports on standard output, and when to colour: each declared once.
const cli::Enumeration<const ReportFormat*>& formats() {
  // Built on the first call only, as a function-local static. A format with an empty summary gets
  // no row, so --format cannot choose it; whether it gets a file option depends on its file_help
  // alone.
  static const cli::Enumeration<const ReportFormat*> table = [] {
    std::vector<cli::EnumValue<const ReportFormat*>> rows;
    for (const auto* format : report_formats()) {
      if (!format->summary.empty()) {
        rows.push_back({std::string(format->name), format, std::string(format->summary)});
      }
    }
    return cli::Enumeration<const ReportFormat*>(std::move(rows));
  }();
  return table;
}

// "--json, --tap or --junit": the options of the formats that a file can take.
std::string file_options_text() {
  // Only formats with a file_help get a file option, so only those are named here.
  std::vector<std::string_view> names;
  for (const auto* format : report_formats()) {
    if (!format->file_help.empty()) names.push_back(format->name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // ", " goes between names and " or " before the last one. With the names a, b and c: i=1 adds
    // ", " and i=2 adds " or " (since 2+1 == 3), giving "--a, --b or --c". One name gives "--a",
    // and no names give an empty text.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text.append("--").append(names[i]);
  }
  return text;
}

const cli::Enumeration<cli::ColorChoice>& colors() {
  // Only "auto" has an explanation, since it depends on the stream and the environment. It is also
  // the default that options_command gives --color.
  static const cli::Enumeration<cli::ColorChoice> table{
      {"auto", cli::ColorChoice::Auto,
       "by the stream, NO_COLOR, CLICOLOR_FORCE, FORCE_COLOR and TERM"},
      {"always", cli::ColorChoice::Always},
      {"never", cli::ColorChoice::Never}};
  return table;
}

}  // namespace

// snprintf writes at most 31 characters and a terminator into the buffer, cutting longer output
// off rather than overrunning it. With "%g", 0.001 prints as "0.001" and 86400 as "86400".
std::string seconds_text(double seconds, const char* format) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, seconds);
  return buffer;
}

// The numeric ranges come from the limits in options.hpp, and the help texts print those same
// limits. The parser's bounds and the stated ranges therefore cannot drift apart.
cli::Command options_command() {
  using cli::Arg;
  using cli::ArgAction;
  cli::Command command("harness");
  command.about("Runs the registered test cases and reports each outcome")
      .after_help(
          "Exit status: 0 when every selected case passed, also when none was selected\n"
          "(unless --fail-on-empty);\n"
          "101 when a case failed or timed out, a check failed on a thread that runs no case,\n"
          "or the harness met an error;\n"
          "128 + the signal's number when SIGINT or SIGTERM stopped the run, or when a case\n"
          "ended the process with a signal; the reports are finished first.")
      .arg(Arg("filters")
               .value_name("FILTER")
               .num_values(cli::at_least(1))
               .action(ArgAction::Append)
               .help("Run only the cases that match a filter; -FILTER, after --, leaves them out")
               .long_help("Run only the cases whose name contains one of the filters, or is one "
                          "with --exact; a filter with * or ? is a glob that matches whole names "
                          "(? one character, * any run of them). A filter that starts with - "
                          "leaves out the cases it matches, and is written after --, as in -- "
                          "-slow_*; \\- starts a filter with a literal -, and \\*, \\? and "
                          "\\\\ stand for those characters"))
      .arg(Arg("exact")
               .long_name("exact")
               .action(ArgAction::SetTrue)
               .help_heading(kSelection)
               .help("Match the filters without * or ? against whole case names"))
      .arg(Arg("skip")
               .long_name("skip")
               .value_name("FILTER")
               .action(ArgAction::Append)
               .help_heading(kSelection)
               .help("Leave out the cases that match FILTER, as the filter -FILTER does; may be "
                     "repeated"))
      .arg(Arg("subcase")
               .long_name("subcase")
               .value_name("FILTER")
               .action(ArgAction::Append)
               .help_heading(kSelection)
               .help("Enter only the subcases on the path FILTER (\"A/B\": B inside A) and "
                     "those inside them; may be repeated"))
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
      .arg(Arg("fail_on_empty")
               .long_name("fail-on-empty")
               .action(ArgAction::SetTrue)
               .help_heading(kSelection)
               .help("Fail the run when the filters select no case, as CI wants"))
      .arg(Arg("shard")
               .long_name("shard")
               .value_name("K/N")
               .value_parser(shard_parser())
               .help_heading(kSelection)
               .help("Run only the K-th of N parts of the selected cases, 1 <= K <= N")
               .long_help("Run only the K-th of N parts of the selected cases, 1 <= K <= N: every "
                          "N-th case in name order, starting with the K-th, so that N runs "
                          "together run each case once [default: " +
                          std::string(kShardIndexVariable) + "/" + kTotalShardsVariable +
                          " when both are set]"))
      .arg(Arg("test_threads")
               .long_name("test-threads")
               .value_name("N")
               .value_parser(cli::integer_parser<std::size_t>(
                   {.min = 1, .max = kMaxThreads, .unit = {"thread", "threads"}}))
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
              .value_parser(cli::integer_parser<std::uint64_t>())
              .help_heading(kExecution)
              .help("Shuffle with this seed, to start the cases in the same order again")
              .long_help("Shuffle with this seed, to start the cases in the same order again; with "
                         "--test-threads 1 they are also reported in that order"))
      .arg(Arg("repeat")
               .long_name("repeat")
               .value_name("N")
               .value_parser(cli::integer_parser<std::size_t>(
                   {.min = 1, .max = kMaxRepeat, .unit = {"run", "runs"}}))
               .help_heading(kExecution)
               .help("Run every selected case N times, 1 to " + std::to_string(kMaxRepeat) +
                     ", and at most " + std::to_string(kMaxRuns) +
                     " case runs in all [default: 1]"))
      .arg(Arg("fail_fast")
               .long_name("fail-fast")
               .action(ArgAction::SetTrue)
               .help_heading(kExecution)
               .help("Start no new case after the first failure"))
      .arg(Arg("isolate")
               .long_name("isolate")
               .action(ArgAction::SetTrue)
               .help_heading(kExecution)
               .help("Run each case in a process of its own, so that a crash, an abort or an "
                     "exit fails only that case"))
      // How a run with --isolate starts one case in a child: by its position
      // in the registry, which the same executable builds the same way.
      .arg(Arg("no_supervisor")
               .long_name("no-supervisor")
               .action(ArgAction::SetTrue)
               .help_heading(kExecution)
               .help("Run the cases without a process that supervises theirs")
               .long_help("Run the cases without a process that supervises theirs: by default "
                          "they run in a child process that the harness waits for, so that a "
                          "case that ends it (exit, _exit, a crash) fails and the reports are "
                          "finished all the same. Under a debugger or valgrind they run so "
                          "anyway"))
      .arg(Arg("isolated_case")
               .long_name("isolated-case")
               .value_name("INDEX")
               .value_parser(cli::integer_parser<std::size_t>())
               .hidden())
      .arg(Arg("registry_entry").long_name(std::string(kRegistryEntryOption.substr(2))).hidden())
      .arg(Arg("timeout")
               .long_name("timeout")
               .value_name("SECONDS")
               .value_parser(cli::floating_parser<double>({.min = kMinTimeoutSeconds,
                                                           .max = kMaxTimeoutSeconds,
                                                           .unit = {"s", "s", "seconds"}}))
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
                          "--format json a JSON object a line (name, file, line, ignored, kind)"))
      .arg(Arg("durations")
               .long_name("durations")
               .action(ArgAction::SetTrue)
               .help_heading(kOutput)
               .help("Show each case's time in the pretty and terse reports")
               .long_help("Show each case's time in the pretty report, on its line, and in the "
                          "terse report, as a list at the end; the other reports always show it"))
      .arg(Arg("report_slowest")
               .long_name("report-slowest")
               .value_name("N")
               .value_parser(cli::integer_parser<std::size_t>(
                   {.min = 1, .max = kMaxRuns, .unit = {"case", "cases"}}))
               .help_heading(kOutput)
               .help("Name the N slowest cases at the end of the run"))
      .arg(
          Arg("format")
              .long_name("format")
              .value_name("FORMAT")
              .possible_values(formats().possible_values())
              .value_parser(formats().parser())
              .default_value(*formats().text_of(report_formats().front()))
              .help_heading(kOutput)
              .help("The report on standard output")
              .long_help("The report on standard output; pretty, terse and TAP report the cases in "
                         "the order they finish, JSON the events as they happen. What the cases "
                         "print goes there too: for a tool, write the report to a file of its own "
                         "with " +
                         file_options_text()))
      .arg(Arg("quiet")
               .short_name(U'q')
               .long_name("quiet")
               .action(ArgAction::SetTrue)
               .help_heading(kOutput)
               .help("Short for --format terse"));
  // A file option for each format that a file can take, as the table lists them.
  for (const auto* format : report_formats()) {
    // Both the argument's id and its long name are the format's name; parse_options looks the path
    // up under that id.
    if (format->file_help.empty()) continue;
    Arg file(std::string{format->name});
    file.long_name(std::string{format->name})
        .value_name("PATH")
        .value_hint(cli::ValueHint::File)
        .help_heading(kOutput)
        .help(std::string{format->file_help});
    // The long help is optional for each format. Without one, only the short help is set.
    if (!format->file_long_help.empty()) file.long_help(std::string{format->file_long_help});
    command.arg(std::move(file));
  }
  // The default text is looked up in the colour table, so the default is always one of the listed
  // choices.
  command.arg(Arg("color")
                  .long_name("color")
                  .value_name("WHEN")
                  .possible_values(colors().possible_values())
                  .value_parser(colors().parser())
                  .default_value(*colors().text_of(cli::ColorChoice::Auto))
                  .help_heading(kOutput)
                  .help("Colour the report and the harness's messages"));
  // Frozen once it is complete; parse_options only takes the command as const and parses it.
  command.freeze();
  return command;
}

fallible::Result<Options, cli::Error> parse_options(const cli::Command& command,
                                                    std::span<const std::string> arguments) {
  // A failed parse returns its error before any Options is built. Per options.hpp, help requests
  // come back this way too.
  auto matches = command.try_parse(arguments);
  if (!matches) return fallible::fail(std::move(matches).error());
  // A SetTrue flag that was not given reads as false.
  const auto flag = [&](const char* id) { return matches->get_one<bool>(id).value_or(false); };
  // remove_many moves the values out of the matches, so each of these ids can be read only once.
  // Absent ids give an empty list.
  const auto texts = [&](const char* id) {
    return matches->remove_many<std::string>(id).value_or(std::vector<std::string>());
  };
  Options options;
  options.program_name = matches->program_name();
  // program_path is argv[0] exactly as given, and stays empty when there are no arguments.
  // program_name comes from the parse instead.
  if (!arguments.empty()) options.program_path = arguments.front();
  options.filters = texts("filters");
  options.exact = flag("exact");
  options.skip = texts("skip");
  options.subcases = texts("subcase");
  options.ignored_only = flag("ignored");
  options.include_ignored = flag("include_ignored");
  options.fail_on_empty = flag("fail_on_empty");
  options.shard = matches->get_one<Shard>("shard");
  // The parser's minimum of 1 keeps an explicit --test-threads off 0, so 0 here only means the
  // option was absent.
  options.threads = matches->get_one<std::size_t>("test_threads").value_or(0);
  options.shuffle_seed = matches->get_one<std::uint64_t>("shuffle_seed");
  // A seed implies shuffling: --shuffle-seed 7 without --shuffle still sets shuffle.
  options.shuffle = flag("shuffle") || options.shuffle_seed.has_value();
  // Without --repeat each case runs once; the parser limits an explicit value to 1..kMaxRepeat.
  options.repeat = matches->get_one<std::size_t>("repeat").value_or(1);
  options.fail_fast = flag("fail_fast");
  options.timeout_seconds = matches->get_one<double>("timeout");
  options.isolate = flag("isolate");
  options.isolated_case = matches->get_one<std::size_t>("isolated_case");
  options.registry_entry = matches->get_one<std::string>("registry_entry");
  options.unsupervised = flag("no_supervisor");
  options.list = flag("list");
  options.durations = flag("durations");
  options.report_slowest = matches->get_one<std::size_t>("report_slowest");
  // Same walk and same skip as in options_command, so each format's id matches its declared
  // option. files ends up in table order, not in the order the options were written.
  for (const auto* format : report_formats()) {
    if (format->file_help.empty()) continue;
    if (auto path = matches->get_one<std::string>(std::string{format->name})) {
      options.files.push_back({format, std::move(*path)});
    }
  }
  // --format has a declared default, so the value_or is only a fallback to the table's first
  // format, which is the same default.
  options.format =
      matches->get_one<const ReportFormat*>("format").value_or(report_formats().front());
  options.color = matches->get_one<cli::ColorChoice>("color").value_or(cli::ColorChoice::Auto);

  // Builds the same kind of error as a parser conflict: `argument` is reported as clashing with
  // `prior`, tagged with the program name, and returned as a failure like a parse error.
  const auto conflict = [&](const char* argument, const char* prior) {
    return fallible::fail(cli::Error(cli::ArgumentConflict{argument, prior, {}, {}, {}})
                              .found_in(options.program_name, {}));
  };
  // Both flags given fail the run, naming --include-ignored as the one that clashes with
  // --ignored.
  if (options.ignored_only && options.include_ignored)
    return conflict("--include-ignored", "--ignored");
  // --quiet selects terse. It clashes only when --format came from the command line with another
  // format, so "--quiet --format terse" is accepted. A default --format is simply overridden.
  if (flag("quiet")) {
    const bool other_format = matches->source("format") == cli::ValueSource::CommandLine &&
                              options.format->name != "terse";
    if (other_format) return conflict("--quiet", "--format");
    options.format = find_report_format("terse");
  }
  return options;
}

}  // namespace vennastrel::harness
