// [main]
#include "dry_copy.hpp"

namespace cli = vennastrel::cli;

// The command is frozen before run_command parses. The callback captures the handles by reference,
// and they outlive the call.
int main(int argc, char** argv) {
  cli::Command command("dry-copy");
  const auto args = dry_copy::declare(command);
  command.freeze();
  return cli::run_command(command, argc, argv,
                          [&args](cli::Matches& matches, const cli::Output& output) {
                            return dry_copy::run(args, matches, output);
                          });
}
// [main]
