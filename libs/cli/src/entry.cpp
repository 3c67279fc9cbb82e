#include "cli/entry.hpp"

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

bool write_all(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

int report_lost_write(const Output& output) {
  const std::string message =
      "error: could not write to standard output: " + std::string(std::strerror(errno)) + "\n";
  write_all(output.err, message);
  return kExitFailure;
}

}  // namespace

Output Output::process() {
  Output output;
  output.out_environment = ColorEnvironment::of(stdout);
  output.err_environment = ColorEnvironment::of(stderr);
  return output;
}

bool write_out(std::string_view text, const Output& output) {
  errno = 0;
  if (write_all(output.out, text)) return true;
  report_lost_write(output);
  return false;
}

int report(const Error& error, const Output& output) {
  const bool display = is_display_request(error.kind());
  const auto& environment = display ? output.out_environment : output.err_environment;
  const auto styled = error.render();
  const std::string text =
      use_color(error.color(), environment) ? styled.ansi() : plain_text(styled);
  if (display) return write_out(text, output) ? kExitSuccess : kExitFailure;
  write_all(output.err, text);  // nowhere left to report a failure of this one
  return kExitUsageError;
}

int run_command(Command& command, std::span<const std::string> arguments, const CommandBody& body,
                const Output& output) {
  auto matches = command.try_parse(arguments);
  if (!matches) return report(matches.error(), output);
  const int status = body(*matches, output);
  errno = 0;
  if (std::fflush(output.out) != 0 || std::ferror(output.out)) return report_lost_write(output);
  return status;
}

}  // namespace cli
