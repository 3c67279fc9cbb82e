// A program's entry around a command: where the texts go and the exit status.
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "vennastrel/cli/color.hpp"
#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/error.hpp"

namespace vennastrel::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;     // the program's own failure, a lost write among them
inline constexpr int kExitUsageError = 2;  // the command line was wrong

struct Output {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  ColorEnvironment out_environment;
  ColorEnvironment err_environment;
  // Set once a lost write to `out` has been reported, so that it is reported once only.
  mutable bool out_loss_reported = false;

  static Output process();
};

// Help and version texts go to `out` with status 0, errors to `err` with
// status 2, each rendered for the frozen command that found it (error_text)
// and styled or plain by that command's colour choice for its stream. A text
// that cannot be written is reported on `err`, with status 1.
int report(const Error& error, const Command& command, const Output& output,
           std::string_view program = {});

// Writes `text` to `out` and flushes it; on failure reports that on `err`
// with the system's reason and returns false.
bool write_out(std::string_view text, const Output& output);

// Writes `text` to the file at `path`, created or truncated, or to `out` when
// the path is "-"; on failure reports that on `err` with the system's reason
// and returns false.
bool write_file(const std::string& path, std::string_view text, const Output& output);

using CommandBody = std::function<int(Matches&, const Output&)>;

// Parses the arguments (program path first) against the frozen command and
// runs `body` on the matches; returns the body's status, or report()'s for a
// display request or an error. Output the body leaves unflushed is flushed
// and checked too; a lost write makes the status 1 unless the body failed already.
int run_command(const Command& command, std::span<const std::string> arguments,
                const CommandBody& body, const Output& output = Output::process());
int run_command(const Command& command, int argc, const char* const* argv, const CommandBody& body,
                const Output& output = Output::process());

}  // namespace vennastrel::cli
