// Texts made safe for the reports: for a terminal, and for the machine-readable formats.
#pragma once

#include <string>
#include <string_view>

namespace harness {

enum class LineBreaks { Escape, Keep };

// Text that a case chose (names, messages, exception texts, reasons) as the
// human reports show it: printable characters, backslashes and quotes stand
// as themselves; tabs, and with LineBreaks::Keep line feeds, too; every other
// control character, formatting character and byte outside valid UTF-8 takes
// the escaped form of the parser's errors (\u{1b}, \r, \0, \xFF), so that no
// text can move the cursor, retitle the window or ring the bell.
std::string terminal_text(std::string_view text, LineBreaks line_breaks = LineBreaks::Escape);

// A JSON string literal, quotes included; also a YAML double-quoted scalar,
// so the C1 controls and U+FFFE/U+FFFF, which YAML forbids raw, are escaped
// too. Bytes outside valid UTF-8 become U+FFFD.
std::string json_string(std::string_view text);

// Text for XML 1.0 content or a double-quoted attribute: markup characters as
// entities, line breaks and tabs as character references (attribute values
// keep them that way), and characters XML 1.0 forbids dropped.
std::string xml_text(std::string_view text);

}  // namespace harness
