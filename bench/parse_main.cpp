// parse_main ARGUMENTS...: a program whose whole work is the dat2krv front
// end's entry on its own command line, with an engine that does nothing. Its
// whole-process instruction count, against a main that does nothing at all,
// is what the front end costs a tool that starts, parses and converts once:
// start-up (loading and initialising the libraries) included.
#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;

int main(int argc, char** argv) {
  return dat2krv::run_front_end(
      argc, argv, [](const vennastrel::Dat2KrvOptions&, const cli::Output&) { return 0; });
}
