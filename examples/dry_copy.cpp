/*
 * Implements dry-copy. declare adds four arguments to a command and returns typed handles, which
 * run later uses to read values out of the parse. run hands the sources and the destination to
 * plan, which builds Copy records without touching the file system. It then prints one line per
 * copy, plus a count when verbose is set. A failed plan is reported on the error stream with
 * failure status.
 */
#include "dry_copy.hpp"

#include <cstdio>
#include <utility>

#include "vennastrel/cli/value_parsers.hpp"
#include "vennastrel/diagnostic/form.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;
namespace fallible = vennastrel::fallible;

namespace dry_copy {

// [declare]
Args declare(cli::Command& command) {
  command.version("1.0.0").about("Prints the copies it would make, and makes none");
  return {
      .sources = command.arg<std::filesystem::path>(cli::Arg("sources")
                                                        .value_name("SRC")
                                                        .num_values(cli::at_least(1))
                                                        .required()
                                                        .value_parser(cli::path_parser())
                                                        .help("The files to copy")),
      .destination = command.arg<std::filesystem::path>(
          cli::Arg("destination")
              .value_name("DEST")
              .required()
              .value_parser(cli::path_parser())
              .help("Where the copies go: a folder when there are several sources")),
      .recursive = command.arg<bool>(cli::Arg("recursive")
                                         .short_name(U'r')
                                         .long_name("recursive")
                                         .action(cli::ArgAction::SetTrue)
                                         .help("Copy folders with everything in them")),
      .verbose = command.arg<bool>(cli::Arg("verbose")
                                       .short_name(U'v')
                                       .long_name("verbose")
                                       .action(cli::ArgAction::SetTrue)
                                       .help("Also print how many copies there are")),
  };
}
// [declare]

namespace {

// The name a source has inside a folder: its last component, whether or not
// it ends in a separator.
std::filesystem::path name_in_folder(const std::filesystem::path& source) {
  // For "photos/" filename() is empty, so the last part of the parent path, "photos", is used
  // instead. For "a.txt" the file name itself is used.
  const auto name = source.filename();
  return name.empty() ? source.parent_path().filename() : name;
}

}  // namespace

fallible::Result<std::vector<Copy>, std::string> plan(
    const std::vector<std::filesystem::path>& sources, const std::filesystem::path& destination) {
  // Copies go into a folder when there are several sources, or when the destination has no file
  // name, as with "backup/". A single source given with "backup" is copied to "backup" itself.
  const bool into_folder = sources.size() > 1 || !destination.has_filename();
  std::vector<Copy> copies;
  for (const auto& source : sources) {
    if (!into_folder) {
      copies.push_back({source, destination});
      continue;
    }
    const auto name = name_in_folder(source);
    // A name of "..", "." or empty (as for "/") cannot be placed under the folder. The whole plan
    // fails at the first such source and returns no copies.
    if (name.empty() || name == "." || name == "..") {
      return fallible::fail("'" + source.string() + "' names no file to copy into a folder");
    }
    copies.push_back({source, destination / name});
  }
  return copies;
}

// [form]
std::string diagnostic_form(const Copy& copy) {
  return diagnostic::record_form(
      "Copy", {{"from", diagnostic::form(copy.from)}, {"to", diagnostic::form(copy.to)}});
}
// [form]

// [run]
int run(const Args& args, const cli::Matches& matches, const cli::Output& output) {
  const auto copies = plan(*matches.get_many(args.sources), *matches.get(args.destination));
  if (!copies) {
    std::fprintf(output.err, "dry-copy: %s\n", copies.error().c_str());
    return cli::kExitFailure;
  }
  // The recursive flag only changes the wording of each line; plan never sees it.
  const char* how = *matches.get(args.recursive) ? ", recursively" : "";
  // All lines are gathered into one string and written once, so a failed write becomes the failure
  // status.
  std::string text;
  for (const auto& copy : *copies) {
    text += copy.from.string() + " -> " + copy.to.string() + how + "\n";
  }
  if (*matches.get(args.verbose)) {
    // "1 copy" is singular; any other count prints "copies".
    text += std::to_string(copies->size()) + (copies->size() == 1 ? " copy\n" : " copies\n");
  }
  return cli::write_out(text, output) ? cli::kExitSuccess : cli::kExitFailure;
}
// [run]

}  // namespace dry_copy
