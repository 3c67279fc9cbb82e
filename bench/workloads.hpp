// The measured workloads, shared by the benchmarks and the instruction-budget driver.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;

namespace workloads {

// A typical dat2krv line: two namespaced inputs, an output, and a profile option after the
// positionals. It is kept in a static, so the vector is built once per process.
inline const std::vector<std::string>& typical_arguments() {
  static const std::vector<std::string> arguments{"dat2krv",
                                                  "eor/portal=client_portal.dat",
                                                  "eor/cell=client_cell_1.dat",
                                                  "bundle.krv",
                                                  "--profile",
                                                  "full"};
  return arguments;
}

// The program name followed by count positionals, "in_0.dat" upward. With count 0 the list holds
// only the program name.
inline std::vector<std::string> many_arguments(std::size_t count) {
  std::vector<std::string> arguments{"dat2krv"};
  arguments.reserve(count + 1);
  for (std::size_t i = 0; i < count; ++i) arguments.push_back("in_" + std::to_string(i) + ".dat");
  return arguments;
}

// Its first option is not one the command declares, so the parse fails and error_text has an error
// to render.
inline const std::vector<std::string>& unknown_option_arguments() {
  static const std::vector<std::string> arguments{"dat2krv", "--profle", "a", "b"};
  return arguments;
}

inline const std::vector<std::string>& subcommand_arguments() {
  static const std::vector<std::string> arguments{"tool", "remote", "add", "origin",
                                                  "https://example.org/repo.git"};
  return arguments;
}

// A tool of three levels, `tool remote add <NAME> <URL>`, with a global flag
// and one option at each level.
inline cli::Command three_level_command() {
  // Built from the innermost level outward, because each level is moved into its parent.
  cli::Command add("add");
  add.about("Add a remote")
      .arg(cli::Arg("fetch").short_name(U'f').long_name("fetch").action(cli::ArgAction::SetTrue))
      .arg(cli::Arg("name").value_name("NAME").required())
      .arg(cli::Arg("url").value_name("URL").required());
  cli::Command remote("remote");
  remote.about("Manage remotes")
      .subcommand_required()
      .arg(cli::Arg("porcelain").long_name("porcelain").action(cli::ArgAction::SetTrue))
      .subcommand(std::move(add));
  cli::Command tool("tool");
  tool.version("1.0")
      .arg(cli::Arg("verbose")
               .short_name(U'v')
               .long_name("verbose")
               .action(cli::ArgAction::SetTrue)
               .global())
      .subcommand(std::move(remote));
  // The command is frozen only after both subcommand levels are attached, and then returned by
  // value.
  tool.freeze();
  return tool;
}

// Builds Args without parsing: count specs of the form "ns/I=in_I.dat" and then "out.krv", so that
// into_options yields count inputs. With count 0 only the output remains, and the conversion gives
// no inputs.
inline dat2krv::Args many_specs(std::size_t count) {
  dat2krv::Args args;
  args.paths.reserve(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    args.paths.push_back("ns/" + std::to_string(i) + "=in_" + std::to_string(i) + ".dat");
  }
  args.paths.push_back("out.krv");
  return args;
}

// Each returns something derived from its result so that nothing is optimised away.
inline std::size_t parse(const std::vector<std::string>& arguments) {
  auto result = dat2krv::Args::parse_command_line(std::span<const std::string>(arguments));
  return result ? result->paths.size() : 0;
}

// The declaration included, as a program that parses once pays for it.
inline std::size_t subcommand_parse(const std::vector<std::string>& arguments) {
  const auto command = three_level_command();
  auto matches = command.try_parse(std::span<const std::string>(arguments));
  if (!matches) return 0;
  // Walks down two levels of subcommand matches. If either level is absent the result is 0;
  // otherwise it is the number of URL values, which is 1 for the line above.
  const auto* remote = matches->subcommand_matches();
  const auto* add = remote ? remote->subcommand_matches() : nullptr;
  return add ? add->get_many<std::string>("url")->size() : 0;
}

inline std::size_t help(cli::HelpMode mode) {
  auto command = dat2krv::Args::build_command();
  // Measures the length of the text after plain_text, not of the styled form.
  return cli::plain_text(cli::help_text(command, mode)).size();
}

// The declaration included, as the front end pays for it.
inline std::size_t error_text(const std::vector<std::string>& arguments) {
  auto command = dat2krv::Args::build_command();
  auto result = command.try_parse(std::span<const std::string>(arguments));
  // Returns 0 when the parse succeeds, so only a failing line exercises the rendering path.
  return result ? 0 : cli::plain_text(cli::error_text(result.error(), command)).size();
}

// Takes args by value because into_options consumes it, so each call needs its own copy.
inline std::size_t into_options(dat2krv::Args args) {
  auto options = std::move(args).into_options();
  return options ? options->inputs.size() : 0;
}

}  // namespace workloads
