// Help, usage and version texts rendered from a declaration.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/styled_text.hpp"

namespace cli {

enum class HelpMode { Long, Short };

// Each renders a frozen command. `program` is the name usage lines start
// with; empty: the command's program_name().

// The help of the command, ending in exactly one newline. Never wrapped.
StyledText help_text(const Command& command, HelpMode mode, std::string_view program = {});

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

}  // namespace cli
