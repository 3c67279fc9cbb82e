// greet: the first command of the guide, which also prints its own shell
// completion script and manual page, generated from the same declaration
// that parses its command line.
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/cli/generate.hpp"
#include "vennastrel/cli/value_parsers.hpp"

namespace cli = vennastrel::cli;
namespace fallible = vennastrel::fallible;

namespace {

// [declare]
cli::Command greet_command() {
  cli::Command command("greet");
  command.version("1.0.0")
      .about("Greets someone")
      .arg(cli::Arg("name").value_name("NAME").default_value("world").help("Who to greet"))
      .arg(cli::Arg("shout")
               .short_name(U's')
               .long_name("shout")
               .action(cli::ArgAction::SetTrue)
               .help("Greet in capitals"));
  return command;
}
// [declare]

// [generators]
// The date of this release, shown in the manual page's footer. A fixed date
// keeps the page the same on every run.
constexpr std::string_view kReleaseDate = "2025-01-15";

// Each is enough on its own, as --help is, and stands alone on the line.
void add_generators(cli::Command& command) {
  command
      .arg(cli::Arg("completions")
               .long_name("completions")
               .value_name("SHELL")
               // Every shell the library writes a script for, by name.
               .possible_values(cli::completion_shells().possible_values())
               .value_parser(cli::completion_shells().parser())
               .exclusive()
               .help("Print the completion script for SHELL"))
      .arg(cli::Arg("manual")
               .long_name("manual")
               .action(cli::ArgAction::SetTrue)
               .exclusive()
               .help("Print the manual page"));
}

// The completion script or the manual page, when the line asks for one.
std::optional<fallible::Result<std::string, std::string>> generated(const cli::Command& command,
                                                                    const cli::Matches& matches) {
  if (const auto shell = matches.get_one<cli::Shell>("completions")) {
    return cli::completion_script(command, *shell, command.name());
  }
  if (*matches.get_one<bool>("manual")) return cli::man_page(command, command.name(), kReleaseDate);
  return std::nullopt;
}
// [generators]

// [body]
int greet(const cli::Matches& matches, const cli::Output& output) {
  std::string text = "Hello, " + *matches.get_one<std::string>("name") + "!\n";
  if (*matches.get_one<bool>("shout")) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return cli::write_out(text, output) ? cli::kExitSuccess : cli::kExitFailure;
}
// [body]

}  // namespace

// [main]
int main(int argc, char** argv) {
  auto command = greet_command();
  add_generators(command);
  command.freeze();
  return cli::run_command(
      command, argc, argv, [&command](cli::Matches& matches, const cli::Output& output) {
        auto text = generated(command, matches);
        if (!text) return greet(matches, output);
        if (!*text) {
          std::fprintf(output.err, "greet: %s\n", text->error().c_str());
          return cli::kExitFailure;
        }
        return cli::write_out(**text, output) ? cli::kExitSuccess : cli::kExitFailure;
      });
}
// [main]
