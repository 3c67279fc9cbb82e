// The harness's own command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shard.hpp"
#include "vennastrel/cli/cli.hpp"

namespace vennastrel::harness {

// The largest counts and times the harness accepts, so that no count can
// exhaust memory or overflow a duration.
inline constexpr std::size_t kMaxThreads = 1024;
inline constexpr std::size_t kMaxRepeat = 1'000'000;
inline constexpr std::uint64_t kMaxRuns = 10'000'000;  // selected cases times repeats
inline constexpr double kMinTimeoutSeconds = 0.001;
inline constexpr double kMaxTimeoutSeconds = 86'400;
inline constexpr std::size_t kMaxShards = 1'000'000;

struct ReportFormat;

// A report written to a file of its own.
struct FileReport {
  const ReportFormat* format;
  std::string path;
};

struct Options {
  // Selection
  std::vector<std::string> filters;
  bool exact = false;
  std::vector<std::string> skip;
  std::vector<std::string> subcases;  // the subcases to enter; none: every one
  bool ignored_only = false;
  bool include_ignored = false;
  std::optional<Shard> shard;  // none: every selected case
  bool fail_on_empty = false;  // a selection of no case fails the run
  // Execution
  std::size_t threads = 0;  // 0: one per processor
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  std::size_t repeat = 1;
  bool fail_fast = false;
  std::optional<double> timeout_seconds;
  bool isolate = false;
  std::optional<std::size_t> isolated_case;   // in a child of an isolated run: the case to run
  std::optional<std::string> registry_entry;  // and where the registry registered it
  bool unsupervised = false;  // --no-supervisor: no process watches the one that runs the cases
  // Output
  bool list = false;
  bool durations = false;                     // each case's time in the human reports
  std::optional<std::size_t> report_slowest;  // name the N slowest cases at the end
  const ReportFormat* format = nullptr;       // on standard output; parse_options sets it
  std::vector<FileReport> files;              // in the order of the formats
  diagnostic::ColorChoice color = diagnostic::ColorChoice::Auto;
  // The program name the parse's usage lines show, for messages after the parse.
  std::string program_name;
  std::string program_path;  // as the process was started: argv[0]
};

// A number of seconds as printf's `format` writes it; "%g" as the options and messages state them.
std::string seconds_text(double seconds, const char* format = "%g");

cli::Command options_command();

// The options, or the parser's error (help requests included).
fallible::Result<Options, cli::Error> parse_options(const cli::Command& command,
                                                    std::span<const std::string> arguments);

}  // namespace vennastrel::harness
