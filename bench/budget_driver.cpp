// budget_driver CASE K [N]: runs one workload K times, for instruction counts
// under callgrind: (count at K=50 - count at K=0) / 50 is the cost of one run.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "workloads.hpp"

namespace cli = vennastrel::cli;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(
        "usage: budget_driver typical|many|help|help_short|error|into_options|subcommand K [N]\n",
        stderr);
    return 2;
  }
  const std::string_view workload = argv[1];
  const long repeats = std::strtol(argv[2], nullptr, 10);
  const std::size_t n = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
  // Inputs are made before the loop so that K=0 pays for them too.
  const auto many = workloads::many_arguments(workload == "many" ? n : 0);
  const auto specs = workloads::many_specs(workload == "into_options" ? n : 0);
  std::size_t sink = 0;
  for (long i = 0; i < repeats; ++i) {
    if (workload == "typical") {
      sink += workloads::parse(workloads::typical_arguments());
    } else if (workload == "many") {
      sink += workloads::parse(many);
    } else if (workload == "help") {
      sink += workloads::help(cli::HelpMode::Long);
    } else if (workload == "help_short") {
      sink += workloads::help(cli::HelpMode::Short);
    } else if (workload == "error") {
      sink += workloads::error_text(workloads::unknown_option_arguments());
    } else if (workload == "subcommand") {
      sink += workloads::subcommand_parse(workloads::subcommand_arguments());
    } else if (workload == "into_options") {
      sink += workloads::into_options(specs);
    } else {
      std::fprintf(stderr, "unknown workload %s\n", argv[1]);
      return 2;
    }
  }
  return sink == 42424242 ? 1 : 0;
}
