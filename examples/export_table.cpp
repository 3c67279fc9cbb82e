// export-table: plans the export of a table. It shows a group of which
// exactly one must be given, a flag that counts, a flag with a negation, and
// settings that fall back on environment variables. It prints the plan and
// exports nothing.
#include <string>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/value_parsers.hpp"

namespace cli = vennastrel::cli;

namespace {

// [declare]
struct Args {
  // Each ArgHandle is the typed key that declare gets back from command.arg and that run later
  // hands to matches.get; run dereferences every get result except none, so each of these must
  // always end up with a value after a successful parse.
  cli::ArgHandle<std::string> table;
  cli::ArgHandle<bool> json, yaml;
  // With the Count action the value is how many times -v or --verbose appeared, and run prints its
  // detail line only when that count is above zero.
  cli::ArgHandle<std::size_t> verbose;
  cli::ArgHandle<bool> color;
  cli::ArgHandle<unsigned> rows;
};

// The declarations must all be made before main calls command.freeze(), which is why main runs
// declare first and freezes only after it returns.
Args declare(cli::Command& command) {
  command.version("1.0.0").about("Plans the export of a table");
  Args args{
      .table = command.arg<std::string>(
          cli::Arg("table").value_name("TABLE").required().help("The table to export")),
      .json = command.arg<bool>(
          cli::Arg("json").long_name("json").action(cli::ArgAction::SetTrue).help("Write JSON")),
      .yaml = command.arg<bool>(
          cli::Arg("yaml").long_name("yaml").action(cli::ArgAction::SetTrue).help("Write YAML")),
      .verbose = command.arg<std::size_t>(cli::Arg("verbose")
                                              .short_name(U'v')
                                              .long_name("verbose")
                                              .action(cli::ArgAction::Count)
                                              .help("Say more; -vv says still more")),
      .color = command.arg<bool>(cli::Arg("color")
                                     .long_name("color")
                                     .negation("no-color")
                                     .action(cli::ArgAction::SetTrue)
                                     .env("EXPORT_TABLE_COLOR")
                                     .help("Colour the plan")),
      .rows = command.arg<unsigned>(cli::Arg("rows")
                                        .long_name("rows")
                                        .value_name("N")
                                        .value_parser(cli::integer_parser<unsigned>({.min = 1}))
                                        .env("EXPORT_TABLE_ROWS")
                                        .default_value("100")
                                        .help("Rows per file")),
  };
  // The group names json and yaml by their ids, and exactly_one makes the parse reject a line that
  // gives both flags or neither, which is what lets run treat "not json" as "yaml".
  command.group(cli::ArgGroup("format").members({"json", "yaml"}).exactly_one());
  return args;
}
// [declare]

// [run]
// Where a setting came from, for the plan.
std::string from(const cli::Matches& matches, const std::string& id) {
  // The switch names all three sources, and Default only breaks out to the shared return below it,
  // so the default case and any value outside the switch both read "the default".
  switch (*matches.source(id)) {
    case cli::ValueSource::CommandLine:
      return "the command line";
    case cli::ValueSource::Environment:
      return "the environment";
    case cli::ValueSource::Default:
      break;
  }
  return "the default";
}

int run(const Args& args, const cli::Matches& matches, const cli::Output& output) {
  std::string text = "table:  " + *matches.get(args.table) + "\n";
  // Because the format group demands exactly one of the two flags, json being false here means
  // --yaml was the one given.
  text += "format: " + std::string(*matches.get(args.json) ? "json" : "yaml") + "\n";
  // For example, `--rows 20` prints "rows:   20 a file, from the command line"; with neither the
  // option nor EXPORT_TABLE_ROWS set, the default gives 100 and "from the default".
  text += "rows:   " + std::to_string(*matches.get(args.rows)) + " a file, from " +
          from(matches, args.rows.id()) + "\n";
  text += "color:  " + std::string(*matches.get(args.color) ? "yes" : "no") + ", from " +
          from(matches, args.color.id()) + "\n";
  // A count of zero means no -v was given, so no detail line is added; `-vv` adds "detail: 2".
  if (const auto verbose = *matches.get(args.verbose); verbose > 0) {
    text += "detail: " + std::to_string(verbose) + "\n";
  }
  // The exit code follows from whether write_out reported success.
  return cli::write_out(text, output) ? cli::kExitSuccess : cli::kExitFailure;
}
// [run]

}  // namespace

int main(int argc, char** argv) {
  cli::Command command("export-table");
  const auto args = declare(command);
  // Freezing comes after declare and before run_command; the lambda holds args by reference, and
  // args lives in main until run_command returns.
  command.freeze();
  return cli::run_command(command, argc, argv,
                          [&args](cli::Matches& matches, const cli::Output& output) {
                            return run(args, matches, output);
                          });
}
