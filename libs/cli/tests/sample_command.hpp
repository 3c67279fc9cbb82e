// A small command that exercises the parser's general rules.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;
namespace fallible = vennastrel::fallible;

namespace cli_test {

// Accepts only text that std::from_chars consumes in full as an int. "12x" stops at 'x' and fails.
// Text whose value is out of int's range sets a non-zero error code and fails. Empty text also
// fails, which the explicit empty check guarantees. Failure carries the message "not a number".
inline fallible::Result<int, std::string> parse_level(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    return fallible::fail(std::string("not a number"));
  }
  return value;
}

// Declares one argument of each shape the parser handles: a SetTrue flag; an option with a default
// and a typed parser; an Append option; an option taking exactly two named values; one limited to
// listed values, where the third field is true only for "secret"; a hidden flag; a required
// positional; and a trailing positional taking at least one value.
inline cli::Command sample_command(cli::ColorChoice color = cli::ColorChoice::Auto) {
  cli::Command command("tool");
  command.version("1.2").about("Does things").color(color);
  command
      .arg(cli::Arg("verbose")
               .short_name(U'v')
               .long_name("verbose")
               .action(cli::ArgAction::SetTrue)
               .help("Say more"))
      .arg(cli::Arg("level")
               .short_name(U'l')
               .long_name("level")
               .value_name("N")
               .default_value("1")
               .value_parser(cli::value_parser_from<int>(parse_level).pure())
               .help("How hard to try"))
      .arg(cli::Arg("tag").short_name(U't').long_name("tag").value_name("TAG").action(
          cli::ArgAction::Append))
      .arg(cli::Arg("pair")
               .long_name("pair")
               .value_names({"KEY", "VALUE"})
               .num_values(cli::exactly(2)))
      .arg(cli::Arg("mode").long_name("mode").possible_values(
          {{"fast", "", false}, {"slow", "", false}, {"secret", "", true}}))
      .arg(cli::Arg("debug").long_name("debug").action(cli::ArgAction::SetTrue).hidden())
      .arg(cli::Arg("input").required().value_name("INPUT").help("The input"))
      .arg(cli::Arg("rest")
               .value_name("REST")
               .num_values(cli::at_least(1))
               .action(cli::ArgAction::Append));
  // Frozen before it is returned, as every command these tests parse is frozen before try_parse.
  command.freeze();
  return command;
}

// The message of an error that a parse of the sample command found.
inline cli::StyledText sample_error_text(const cli::Error& error) {
  // Builds a fresh command with the default Auto colour on each call. The message therefore takes
  // its usage and styles from that command, not from any command the caller may have built with
  // another colour.
  return cli::error_text(error, sample_command());
}

}  // namespace cli_test
