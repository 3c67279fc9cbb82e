// The shape of the stripping engine's own entry: the front end declares,
// parses and converts the command line, and the engine receives the options
// record. This engine only prints the record, in its diagnostic form.
#include "vennastrel/diagnostic/form.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;
namespace diagnostic = vennastrel::diagnostic;

int main(int argc, char** argv) {
  return dat2krv::run_front_end(
      argc, argv, [](vennastrel::Dat2KrvOptions options, const cli::Output& output) {
        const bool written = cli::write_out(diagnostic::form(options) + "\n", output);
        return written ? cli::kExitSuccess : cli::kExitFailure;
      });
}
