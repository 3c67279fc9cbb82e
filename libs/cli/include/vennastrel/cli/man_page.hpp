// A manual page in man(7) roff generated from a declaration.
#pragma once

#include <string>
#include <string_view>

#include "vennastrel/cli/command.hpp"

namespace vennastrel::cli {

// NAME with the about text, SYNOPSIS (each positional's value names once, "..."
// where more may follow), DESCRIPTION, ARGUMENTS and OPTIONS with each
// argument's display form, help, possible values and defaults, EXIT STATUS as
// run_command() sets it, and VERSION. A command with subcommands has a
// COMMANDS section: a subsection for each subcommand, to any depth, named by
// the path to it ("tool remote add"), with its about text, its synopsis and
// its arguments and options. Every text is escaped for roff: no
// declared text, program name or date can start a request or break a line
// that must stay one.
// `date` is the page's date as shown in its footer, for example "2026-12-16".
std::string man_page(const Command& command, std::string_view program, std::string_view date,
                     int section = 1);

// `text` safe as roff input in fill mode, starting at the beginning of a line:
// backslashes, hyphens, quotes and characters beyond ASCII as escapes, control
// characters as blanks, no line that begins with a control character, an empty
// line as a ".sp" request, and blanks that end a line followed by "\&" so that
// no line ends in whitespace. Line breaks stay line breaks.
std::string roff_escape(std::string_view text);

// Like roff_escape, for text that must stay on one line (a macro's argument
// line, a tag): line breaks become blanks.
std::string roff_escape_line(std::string_view text);

}  // namespace vennastrel::cli
