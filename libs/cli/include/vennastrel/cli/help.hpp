// Help, usage and version texts rendered from a declaration.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/environment.hpp"
#include "vennastrel/cli/styled_text.hpp"
#include "vennastrel/diagnostic/terminal.hpp"

namespace vennastrel::cli {

enum class HelpMode { Long, Short };

// Each renders a frozen command. `program` is the name usage lines start
// with; empty: the command's program_name().

// The help of the command, ending in exactly one newline; wrapped as the
// command asks (Command::wrap_help), else never.
StyledText help_text(const Command& command, HelpMode mode, std::string_view program = {});
// The same with the values of the arguments' environment variables read from `environment`.
StyledText help_text(const Command& command, HelpMode mode, std::string_view program,
                     const Environment& environment);

// The help wrapped to `columns` whatever the command asks; 0: never wrapped.
// The about texts and the after-help text wrap at the left margin, the help
// of each argument and its notes under the column where they start, each
// possible value's help under the column of the values' help. The usage line
// and the rows of names are never broken. Lines go beyond `columns` where
// the help column leaves fewer than kMinimumWrapRoom columns beside it.
StyledText help_text_at_width(const Command& command, HelpMode mode, std::size_t columns,
                              std::string_view program = {},
                              const Environment& environment = Environment::process());
inline constexpr std::size_t kMinimumWrapRoom = 20;

// The width wrap_help_to_terminal() wraps to: the terminal's, from the diagnostic library.
using diagnostic::kFallbackTerminalWidth;
using diagnostic::terminal_width;
using diagnostic::terminal_width_from;

// The usage line without its heading. `used` names the arguments (by id) that
// count as used: they are shown in place of "[OPTIONS]".
StyledText usage_text(const Command& command, std::span<const std::string> used = {},
                      std::string_view program = {});

// "Usage:" in the usage-heading style, a blank and the usage line.
StyledText titled_usage_text(const Command& command, std::span<const std::string> used = {},
                             std::string_view program = {});

// The command path (its name for a top command; "tool remote" for a
// subcommand), a blank, the version (a subcommand's own, else its parent's)
// and a newline.
StyledText version_text(const Command& command);

// The subcommands in the order the help lists them: by display position,
// those without one at the position of their declaration.
std::vector<const Command*> displayed_subcommands(const Command& command);

}  // namespace vennastrel::cli
