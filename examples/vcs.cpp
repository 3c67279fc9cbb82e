// vcs: a small version-control tool whose command line is a tree of
// subcommands, `vcs remote add <NAME> <URL>` and `vcs commit -m <MSG>`, with
// a global flag accepted at every level.
#include <string>

#include "vennastrel/cli/cli.hpp"

namespace cli = vennastrel::cli;

namespace {

// [declare]
cli::Command vcs_command() {
  // remote is built on its own and moved into vcs below; subcommand_required makes `vcs remote`
  // alone a parse error, so one of add or remove is always chosen under it.
  cli::Command remote("remote");
  remote.about("Manage the remotes")
      .subcommand_required()
      .subcommand(cli::Command("add")
                      .about("Add a remote")
                      .arg(cli::Arg("fetch")
                               .short_name(U'f')
                               .long_name("fetch")
                               .action(cli::ArgAction::SetTrue)
                               .help("Fetch from it at once"))
                      .arg(cli::Arg("name").value_name("NAME").required().help("Its short name"))
                      .arg(cli::Arg("url").value_name("URL").required().help("Where it is")))
      .subcommand(cli::Command("remove")
                      .about("Remove a remote")
                      .arg(cli::Arg("name").value_name("NAME").required()));

  // verbose is declared global on this top level, so `-v` may stand after a subcommand name too
  // and still lands in the top-level matches.
  cli::Command vcs("vcs");
  vcs.version("0.3.0")
      .about("Keeps the history of a folder")
      .arg(cli::Arg("verbose")
               .short_name(U'v')
               .long_name("verbose")
               .action(cli::ArgAction::SetTrue)
               .global()
               .help("Say what is done"))
      .subcommand(cli::Command("commit")
                      .about("Record the changes")
                      .arg(cli::Arg("all")
                               .short_name(U'a')
                               .long_name("all")
                               .action(cli::ArgAction::SetTrue)
                               .help("Every changed file, not only the staged ones"))
                      .arg(cli::Arg("message")
                               .short_name(U'm')
                               .long_name("message")
                               .value_name("MSG")
                               .required()
                               .help("What the changes do")))
      .subcommand(std::move(remote))
      .subcommand(cli::Command("status").about("Show what changed").display_order(0));
  // The returned tree is not yet frozen; main freezes it before parsing.
  return vcs;
}
// [declare]

// [dispatch]
// Each level's matches hold its own arguments; the global flag is read where
// it was declared, at the top, wherever on the line it stood.
int vcs(const cli::Matches& matches, const cli::Output& output) {
  // The global flag is read from the top-level matches, where it was declared, however deep on the
  // line it was written.
  const bool verbose = *matches.get_one<bool>("verbose");
  const auto& chosen = matches.subcommand_name();
  // sub is null when no subcommand was chosen; it is dereferenced only in the branches where
  // chosen names commit or remote.
  const cli::Matches* sub = matches.subcommand_matches();
  std::string text;
  if (chosen == "commit") {
    text = "committed " + std::string(*sub->get_one<bool>("all") ? "all changes" : "the staged") +
           ": " + *sub->get_one<std::string>("message") + "\n";
  } else if (chosen == "remote") {
    // remote requires a subcommand, so its matches are always present here.
    const cli::Matches* remote = sub->subcommand_matches();
    // add and remove both declare a required "name", so it is read once before deciding which of
    // the two ran.
    const auto name = *remote->get_one<std::string>("name");
    if (sub->subcommand_name() == "add") {
      text = "added remote " + name + " at " + *remote->get_one<std::string>("url") + "\n";
      if (*remote->get_one<bool>("fetch")) text += "fetched " + name + "\n";
    } else {
      // Any chosen remote subcommand other than add is remove, the only other one declared.
      text = "removed remote " + name + "\n";
    }
  } else {
    // This covers both `vcs status` and a line with no subcommand at all.
    text = "nothing changed\n";
  }
  if (verbose) {
    // For example, `vcs -v remote add origin URL` gives "subcommand: remote add"; `vcs -v` alone
    // gives "subcommand: none".
    std::string path = chosen.empty() ? "none" : chosen;
    if (sub && !sub->subcommand_name().empty()) path += " " + sub->subcommand_name();
    text = "subcommand: " + path + "\n" + text;
  }
  return cli::write_out(text, output) ? cli::kExitSuccess : cli::kExitFailure;
}
// [dispatch]

}  // namespace

int main(int argc, char** argv) {
  auto command = vcs_command();
  command.freeze();
  // vcs already has the handler's signature, so it is passed directly with no lambda.
  return cli::run_command(command, argc, argv, vcs);
}
