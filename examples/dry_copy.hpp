// dry-copy: copies files into place on paper. It reads a line of the form
// `SRC... DEST` and prints each copy it would make; it never touches a file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "vennastrel/cli/cli.hpp"
#include "vennastrel/fallible/result.hpp"

namespace cli = vennastrel::cli;
namespace fallible = vennastrel::fallible;

namespace dry_copy {

// [handles]
// What main needs to read the parse: one handle per argument, each of the
// type its values have.
struct Args {
  cli::ArgHandle<std::filesystem::path> sources;
  cli::ArgHandle<std::filesystem::path> destination;
  cli::ArgHandle<bool> recursive;
  cli::ArgHandle<bool> verbose;
};
// [handles]

// Declares the arguments on `command` and gives back their handles; the
// caller freezes the command.
Args declare(cli::Command& command);

struct Copy {
  std::filesystem::path from;
  std::filesystem::path to;
  friend bool operator==(const Copy&, const Copy&) = default;
};
// How a failed check shows a copy.
std::string diagnostic_form(const Copy& copy);

// The copies that copying `sources` to `destination` makes. Several sources,
// or a destination that ends in "/", go into the destination folder under
// their own file names; a single source is copied to the destination itself.
// Fails for a source that must go into a folder but names no file ("..").
fallible::Result<std::vector<Copy>, std::string> plan(
    const std::vector<std::filesystem::path>& sources, const std::filesystem::path& destination);

// The program's body: prints the plan, or says why there is none.
int run(const Args& args, const cli::Matches& matches, const cli::Output& output);

}  // namespace dry_copy
