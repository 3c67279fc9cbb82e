// completion_main SHELL SUBCOMMANDS OPTIONS: prints the completion script of
// a command with SUBCOMMANDS subcommands "sub0", "sub1"... of OPTIONS options
// "--opt0", "--opt1"... each (the odd ones flags, the even ones taking a
// value) and a positional, for tools/completion-bench.sh to time a Tab with.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/generate.hpp"

namespace cli = vennastrel::cli;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: completion_main bash|zsh|fish SUBCOMMANDS OPTIONS\n", stderr);
    return 2;
  }
  const std::string_view shell = argv[1];
  const int subcommands = std::atoi(argv[2]);
  const int options = std::atoi(argv[3]);
  cli::Command command("tool");
  command.version("1.0");
  for (int s = 0; s < subcommands; ++s) {
    cli::Command sub("sub" + std::to_string(s));
    sub.about("Subcommand " + std::to_string(s));
    for (int o = 0; o < options; ++o) {
      cli::Arg option("opt" + std::to_string(o));
      option.long_name("opt" + std::to_string(o)).help("Option " + std::to_string(o));
      if (o % 2 == 1) option.action(cli::ArgAction::SetTrue);
      sub.arg(std::move(option));
    }
    sub.arg(cli::Arg("file"));
    command.subcommand(std::move(sub));
  }
  command.freeze();
  const auto which = shell == "bash"  ? cli::Shell::Bash
                     : shell == "zsh" ? cli::Shell::Zsh
                                      : cli::Shell::Fish;
  const auto script = cli::completion_script(command, which, "tool");
  if (!script) return 1;
  std::fputs(script->c_str(), stdout);
  return 0;
}
