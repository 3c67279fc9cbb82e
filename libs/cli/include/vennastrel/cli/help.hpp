// Help, usage and version texts rendered from a declaration.
#pragma once

#include <span>
#include <string>

#include "vennastrel/cli/command.hpp"
#include "vennastrel/cli/styled_text.hpp"

namespace cli {

enum class HelpMode { Long, Short };

// The help of the command, ending in exactly one newline. Never wrapped.
StyledText help_text(Command& command, HelpMode mode);

// The usage line without its heading. `used` names the arguments (by id) that
// count as used: they are shown in place of "[OPTIONS]".
StyledText usage_text(Command& command, std::span<const std::string> used = {});

// "Usage:" in the usage-heading style, a blank and the usage line.
StyledText titled_usage_text(Command& command, std::span<const std::string> used = {});

// The command name, a blank, the version and a newline.
StyledText version_text(Command& command);

}  // namespace cli
