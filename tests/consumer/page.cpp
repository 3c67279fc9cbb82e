// Writes dat2krv's manual page on standard output: the generators' own target.
#include <cstdio>

#include "vennastrel/cli/generate.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;

int main() {
  auto command = dat2krv::Args::build_command();
  const auto page = cli::man_page(command, "dat2krv", "2026-01-02");
  return std::fputs(page.c_str(), stdout) < 0 ? 1 : 0;
}
