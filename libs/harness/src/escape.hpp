// Texts made safe for the reports: for a terminal, and for the machine-readable formats.
//
// One rule says which characters a report shows escaped, the one of the
// parser's errors (diagnostic::stands_as_itself): controls, bytes outside
// valid UTF-8, and beyond ASCII every character that is not a visible one of
// its own, such as U+202E (which reorders what follows it), U+200B and the
// byte order mark (which show as nothing). Each format writes them in its own
// syntax; where it has a character escape, a parser reads the text exactly.
#pragma once

#include <string>
#include <string_view>

namespace vennastrel::harness {

enum class LineBreaks { Escape, Keep };

// Text that a case chose (names, messages, exception texts, reasons) as the
// human reports show it: printable characters, backslashes and quotes stand
// as themselves; tabs, and with LineBreaks::Keep line feeds, too; every other
// character that the rule escapes takes the escaped form of the parser's
// errors (\u{1b}, \r, \0, \xFF), so that no text can move the cursor, retitle
// the window, ring the bell or reorder what follows it.
std::string terminal_text(std::string_view text, LineBreaks line_breaks = LineBreaks::Escape);
// The same, added to `out`.
void append_terminal_text(std::string& out, std::string_view text,
                          LineBreaks line_breaks = LineBreaks::Escape);

// A JSON string literal, quotes included: what the rule escapes as \uXXXX
// (a surrogate pair beyond U+FFFF). Bytes outside valid UTF-8 become U+FFFD.
std::string json_string(std::string_view text);

// A YAML double-quoted scalar: as json_string, but \UXXXXXXXX beyond U+FFFF,
// which YAML reads as one character where it reads a pair as two.
std::string yaml_string(std::string_view text);

// Text for XML 1.0 content or a double-quoted attribute: markup characters as
// entities; line breaks, tabs and what else the rule escapes as character
// references (attribute values keep them that way); and the characters that
// XML 1.0 cannot carry at all, not even as references (most controls, bytes
// outside UTF-8, U+FFFE and U+FFFF), in the terminal's escaped form.
std::string xml_text(std::string_view text);

// A TAP test point's description or directive reason: terminal_text, with
// "#" (which starts a directive), "\" (which TAP 14 parsers read as an
// escape) and a "{" that ends the line (a subtest's opening) escaped as well,
// so that every TAP parser reads the same text.
std::string tap_text(std::string_view text);

}  // namespace vennastrel::harness
