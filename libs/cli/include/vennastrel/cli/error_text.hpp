// The texts of errors: every message and tip a parse failure shows, rendered
// from the error's facts for the command it concerns.
#pragma once

#include <string>
#include <string_view>

#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/error.hpp"
#include "vennastrel/cli/styled_text.hpp"

namespace vennastrel::cli {

// The command the error concerns: the subcommand of the frozen `command` that
// the error's subcommand path leads to; `command` itself for an error found
// at its level or made outside a parse.
const Command& command_of(const Error& error, const Command& command);

// The error's message for the frozen command it was found by (its parse, or
// a check of the parse's matches), in the standard frame: "error: ", the
// statement, its tips, for the kinds that show one the usage line, and the
// pointer to the help; styled as the command asks. For a help or version
// request, the requested text. Usage lines start with the program name the
// parse found the error under (Error::program), else `program`, else the
// command's program_name().
StyledText error_text(const Error& error, const Command& command, std::string_view program = {});

// "error: message", the usage line and the pointer to the help, in the standard frame.
StyledText frame_error_message(std::string message, const Command& command,
                               std::string_view program = {});

}  // namespace vennastrel::cli
