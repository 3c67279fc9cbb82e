// A manual page in man(7) roff generated from a declaration.
#pragma once

#include <string>
#include <string_view>

#include "cli/command.hpp"

namespace cli {

// NAME with the about text, SYNOPSIS from the usage line, ARGUMENTS and
// OPTIONS with each argument's display form, help, possible values and
// defaults, and VERSION. Every text is escaped for roff.
// `date` is the page's date as shown in its footer, for example "2026-12-16".
std::string man_page(Command& command, std::string_view program, std::string_view date,
                     int section = 1);

// `text` safe as roff input: backslashes, hyphens, quotes and characters
// beyond ASCII as escapes, and no line that begins with a control character.
std::string roff_escape(std::string_view text);

}  // namespace cli
