#include "options.hpp"

#include <charconv>

namespace harness {
namespace {

fallible::Result<std::size_t, std::string> parse_thread_count(std::string_view text) {
  std::size_t count = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return fallible::fail(std::string("expected a whole number of threads"));
  }
  if (count == 0) return fallible::fail(std::string("at least one thread is needed"));
  return count;
}

}  // namespace

cli::Command options_command() {
  using cli::Arg;
  using cli::ArgAction;
  cli::Command command("harness");
  command.about("Runs the registered test cases and reports each outcome")
      .arg(Arg("filters")
               .value_name("FILTER")
               .num_values(cli::at_least(1))
               .action(ArgAction::Append)
               .help("Run only the cases whose name contains one of the filters"))
      .arg(Arg("exact")
               .long_name("exact")
               .action(ArgAction::SetTrue)
               .help("Match the filters against whole case names"))
      .arg(Arg("skip")
               .long_name("skip")
               .value_name("FILTER")
               .action(ArgAction::Append)
               .help("Leave out the cases that match FILTER; may be repeated"))
      .arg(Arg("list")
               .long_name("list")
               .action(ArgAction::SetTrue)
               .help("List the selected cases instead of running them"))
      .arg(Arg("test_threads")
               .long_name("test-threads")
               .value_name("N")
               .value_parser(cli::value_parser_from<std::size_t>(parse_thread_count))
               .help("Run at most N cases at once (default: one per processor)"))
      .arg(Arg("ignored")
               .long_name("ignored")
               .action(ArgAction::SetTrue)
               .help("Run only the ignored cases"))
      .arg(Arg("include_ignored")
               .long_name("include-ignored")
               .action(ArgAction::SetTrue)
               .help("Run the ignored cases as well"))
      .arg(Arg("color")
               .long_name("color")
               .value_name("WHEN")
               .possible_values({{"auto", "", false}, {"always", "", false}, {"never", "", false}})
               .default_value("auto")
               .help("Colour the report: auto colours a terminal unless NO_COLOR is set"))
      .arg(Arg("quiet")
               .short_name(U'q')
               .long_name("quiet")
               .action(ArgAction::SetTrue)
               .help("Report one character per case"));
  return command;
}

fallible::Result<Options, cli::Error> parse_options(cli::Command& command,
                                                    std::span<const std::string> arguments) {
  auto matches = command.try_parse(arguments);
  if (!matches) return fallible::fail(std::move(matches).error());
  Options options;
  options.filters =
      matches->remove_many<std::string>("filters").value_or(std::vector<std::string>());
  options.exact = matches->get_one<bool>("exact").value_or(false);
  options.skip = matches->remove_many<std::string>("skip").value_or(std::vector<std::string>());
  options.list = matches->get_one<bool>("list").value_or(false);
  options.threads = matches->get_one<std::size_t>("test_threads").value_or(0);
  options.ignored_only = matches->get_one<bool>("ignored").value_or(false);
  options.include_ignored = matches->get_one<bool>("include_ignored").value_or(false);
  const auto color = matches->get_one<std::string>("color").value_or("auto");
  options.color = color == "always"  ? ColorWhen::Always
                  : color == "never" ? ColorWhen::Never
                                     : ColorWhen::Auto;
  options.quiet = matches->get_one<bool>("quiet").value_or(false);
  if (options.ignored_only && options.include_ignored) {
    auto error = cli::Error::argument_conflict("--include-ignored", "--ignored");
    return fallible::fail(std::move(error.bind(command)));
  }
  return options;
}

}  // namespace harness
