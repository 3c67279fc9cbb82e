// dat2krv-assets: writes the shell completions and the manual page of dat2krv,
// generated from the same declaration that parses its command line.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "args.hpp"
#include "cli/cli.hpp"
#include "diagnostic/quote.hpp"

namespace {

cli::Command assets_command() {
  cli::Command command("dat2krv-assets");
  command.version("0.1.0")
      .about("Writes the shell completions and the manual page of dat2krv")
      .arg(cli::Arg("kind")
               .value_name("KIND")
               .required()
               .possible_values({{"bash", "bash completion script", false},
                                 {"zsh", "zsh completion function", false},
                                 {"fish", "fish completion script", false},
                                 {"man", "manual page, section 1", false}})
               .help("What to write"))
      .arg(cli::Arg("output").short_name(U'o').long_name("output").value_name("FILE").help(
          "Write to FILE instead of standard output"))
      .arg(cli::Arg("date")
               .long_name("date")
               .value_name("YYYY-MM-DD")
               .help("The manual page's date (default: from SOURCE_DATE_EPOCH, else today)"))
      .arg(
          cli::Arg("program").long_name("program").value_name("NAME").default_value("dat2krv").help(
              "The program name the texts are for"));
  return command;
}

// The date for the manual page: reproducible when SOURCE_DATE_EPOCH is set.
std::string page_date() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) when = std::strtoll(epoch, nullptr, 10);
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

int write_assets(cli::Matches& matches, const cli::Output& output) {
  const auto kind = *matches.get_one<std::string>("kind");
  const auto program = *matches.get_one<std::string>("program");
  auto declaration = dat2krv::Args::build_command();
  const std::string text =
      kind == "man"    ? cli::man_page(declaration, program,
                                       matches.get_one<std::string>("date").value_or(page_date()))
      : kind == "bash" ? cli::completion_script(declaration, cli::Shell::Bash, program)
      : kind == "zsh"  ? cli::completion_script(declaration, cli::Shell::Zsh, program)
                       : cli::completion_script(declaration, cli::Shell::Fish, program);
  const auto file = matches.get_one<std::string>("output");
  if (!file) return cli::write_out(text, output) ? cli::kExitSuccess : cli::kExitFailure;
  std::ofstream out(*file, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(output.err, "error: could not write %s\n", diagnostic::quote(*file).c_str());
    return cli::kExitFailure;
  }
  return cli::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  auto command = assets_command();
  const std::vector<std::string> arguments(argv, argv + argc);
  return cli::run_command(command, arguments, write_assets);
}
