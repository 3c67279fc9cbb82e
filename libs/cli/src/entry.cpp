/*
 * Writes program output and error reports, and runs a command's body on its parsed arguments.
 * write_all is the single writing path and returns 0 or an errno-style code. write_out and
 * write_file report any failure on the error stream through report_lost_write. write_out also
 * marks the loss on the Output, so run_command can turn a success status into failure after the
 * body returns without reporting twice. report chooses the stream, the colour and the exit status
 * for a parse error or a display request.
 */
#include "vennastrel/cli/entry.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include "vennastrel/cli/error_text.hpp"
#include "vennastrel/diagnostic/quote.hpp"

namespace vennastrel::cli {
namespace {

// Writes and flushes `text`: 0, or the errno of the call that failed. A stream
// whose error indicator was already set lost earlier output for a reason no
// longer known: -1.
int write_all(std::FILE* stream, std::string_view text) {
  // Clearing errno first keeps a stale value from being blamed for a failure that set none; that
  // case yields -1.
  errno = 0;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size()) {
    return errno ? errno : -1;
  }
  errno = 0;
  if (std::fflush(stream) != 0) return errno ? errno : -1;
  // Even when this flush succeeded, an error indicator set by an earlier write means output was
  // lost.
  return std::ferror(stream) ? -1 : 0;
}

void report_lost_write(std::string_view where, int error, const Output& output) {
  std::string message = "error: could not write " + std::string(where);
  if (error > 0) message += ": " + std::string(std::strerror(error));
  write_all(output.err, message + "\n");  // nowhere left to report a failure of this one
}

}  // namespace

Output Output::process() {
  Output output;
  output.out_environment = ColorEnvironment::of(stdout);
  output.err_environment = ColorEnvironment::of(stderr);
  return output;
}

bool write_out(std::string_view text, const Output& output) {
  const int error = write_all(output.out, text);
  if (error == 0) return true;
  report_lost_write("to standard output", error, output);
  // Set through a const Output, so the field must be mutable. run_command reads it after the body
  // has run.
  output.out_loss_reported = true;
  return false;
}

bool write_file(const std::string& path, std::string_view text, const Output& output) {
  if (path == "-") return write_out(text, output);
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  int error = file ? write_all(file, text) : (errno ? errno : -1);
  if (file) {
    errno = 0;
    // A close failure is recorded only when nothing failed earlier, so the first cause is the one
    // reported.
    if (std::fclose(file) != 0 && error == 0) error = errno ? errno : -1;
  }
  if (error == 0) return true;
  report_lost_write(diagnostic::quote_shortened(path), error, output);
  return false;
}

int report(const Error& error, const Command& command, const Output& output,
           std::string_view program) {
  const bool display = is_display_request(error.kind());
  const auto& environment = display ? output.out_environment : output.err_environment;
  const auto styled = error_text(error, command, program);
  const auto color = command_of(error, command).color();
  const std::string text = use_color(color, environment) ? styled.ansi() : plain_text(styled);
  // Help and version requests go to standard output and succeed unless that write fails. Every
  // other error goes to standard error with the usage-error status.
  if (display) return write_out(text, output) ? kExitSuccess : kExitFailure;
  write_all(output.err, text);  // nowhere left to report a failure of this one
  return kExitUsageError;
}

int run_command(const Command& command, std::span<const std::string> arguments,
                const CommandBody& body, const Output& output) {
  auto matches = command.try_parse(arguments);
  if (!matches) return report(matches.error(), command, output);
  const int status = body(*matches, output);
  // An empty write still flushes, so a loss is caught even when the body wrote nothing itself.
  // Example: the body returns success but stdout is closed, the flush fails and is reported, and
  // the result is kExitFailure.
  if (!output.out_loss_reported) write_out({}, output);
  if (output.out_loss_reported && status == kExitSuccess) return kExitFailure;
  return status;
}

int run_command(const Command& command, int argc, const char* const* argv, const CommandBody& body,
                const Output& output) {
  // A negative argc is treated as zero arguments.
  const std::vector<std::string> arguments(argv, argv + (argc > 0 ? argc : 0));
  return run_command(command, arguments, body, output);
}

}  // namespace vennastrel::cli
