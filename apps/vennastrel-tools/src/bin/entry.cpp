/*
 * Connects the dat2krv command line to an engine. The matches are moved into Args, then converted
 * into the options record, and only then is the engine called. A failure at either step is
 * reported on the error stream of the Output the callback receives, so the engine only ever sees
 * converted options. The engine's own return value becomes the exit status.
 */
#include <cstdio>
#include <variant>
#include <vector>

#include "vennastrel/diagnostic/form.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace cli = vennastrel::cli;

namespace dat2krv {

int run_front_end(std::span<const std::string> arguments, const Engine& engine,
                  const cli::Output& output) {
  auto command = Args::build_command();
  return cli::run_command(
      command, arguments,
      [&](cli::Matches& matches, const cli::Output& out) {
        // This fails only when a handle finds no value. It is reported through cli::report
        // together with the declaration, so the message carries that declaration's usage and the
        // parse's program name.
        auto args = Args::from_matches(matches);
        if (!args) {
          return cli::report(args.error(), command, out, matches.program_name());
        }
        auto options = std::move(*args).into_options();
        if (!options) {
          // Validation is the one failure of the conversion, and it is about the
          // command line; any other variant is shown in its diagnostic form.
          const auto& error = options.error();
          const auto* validation = std::get_if<ToolError::Validation>(&error.value);
          const std::string message =
              "error: " + (validation ? validation->message : vennastrel::diagnostic_form(error)) +
              "\n";
          std::fwrite(message.data(), 1, message.size(), out.err);
          return cli::kExitUsageError;
        }
        return engine(std::move(*options), out);
      },
      output);
}

int run_front_end(int argc, const char* const* argv, const Engine& engine,
                  const cli::Output& output) {
  // A negative argc is treated as zero, and argv is then never read. Otherwise the first argc
  // entries are copied, the program path among them.
  const std::vector<std::string> arguments(argv, argv + (argc > 0 ? argc : 0));
  return run_front_end(arguments, engine, output);
}

}  // namespace dat2krv
