/*
 * Escapes text that a case chose for each report format: the terminal form, JSON and YAML
 * double-quoted strings, XML text and TAP descriptions. Each walks the text as pieces from
 * diagnostic::utf8::for_each, one scalar or one malformed byte sequence at a time, and escapes
 * what shown_escaped selects in its own syntax. The terminal form also serves XML and TAP.
 */
#include "escape.hpp"

#include <algorithm>
#include <cstdio>

#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::harness {
namespace {

using diagnostic::utf8::Piece;

// Printable ASCII and tab, plus line feed only with LineBreaks::Keep; any byte at or above 0x80
// fails, so non-ASCII text is always decoded piece by piece.
bool plain_ascii(char c, LineBreaks line_breaks) {
  return (c >= 0x20 && c < 0x7F) || c == '\t' || (c == '\n' && line_breaks == LineBreaks::Keep);
}

// The one rule: what every report shows escaped, each in its own syntax.
bool shown_escaped(const Piece& piece) {
  // A malformed piece is escaped whatever scalar it decoded to.
  return !piece.well_formed || !diagnostic::stands_as_itself(piece.scalar);
}

void append_code(std::string& out, const char* format, char32_t c) {
  char escape[16];
  std::snprintf(escape, sizeof escape, format, static_cast<unsigned>(c));
  out += escape;
}

// JSON's and YAML's double-quoted strings differ only beyond U+FFFF.
enum class Quoted { Json, Yaml };

std::string quoted_string(std::string_view text, Quoted syntax) {
  std::string out = "\"";
  diagnostic::utf8::for_each(text, [&](const Piece& piece) {
    const char32_t c = piece.scalar;
    switch (c) {
      case U'"':
        out += "\\\"";
        return;
      case U'\\':
        out += "\\\\";
        return;
      case U'\n':
        out += "\\n";
        return;
      case U'\r':
        out += "\\r";
        return;
      case U'\t':
        out += "\\t";
        return;
      default:
        break;
    }
    if (!piece.well_formed) {
      diagnostic::utf8::append(out, c);  // U+FFFD: the string has no escape for a byte
    } else if (!shown_escaped(piece)) {
      out.append(piece.bytes);
    } else if (c <= 0xFFFF) {
      append_code(out, "\\u%04x", c);
    } else if (syntax == Quoted::Yaml) {
      append_code(out, "\\U%08x", c);
    } else {
      const char32_t offset = c - 0x10000;
      append_code(out, "\\u%04x", 0xD800 + (offset >> 10));
      append_code(out, "\\u%04x", 0xDC00 + (offset & 0x3FF));
    }
  });
  return out + "\"";
}

// What XML 1.0 can carry, raw or as a character reference.
bool xml_can_carry(const Piece& piece) {
  const char32_t c = piece.scalar;
  if (!piece.well_formed) return false;
  return c == U'\t' || c == U'\n' || c == U'\r' || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::string terminal_text(std::string_view text, LineBreaks line_breaks) {
  std::string out;
  append_terminal_text(out, text, line_breaks);
  return out;
}

void append_terminal_text(std::string& out, std::string_view text, LineBreaks line_breaks) {
  const auto plain = [&](char c) { return plain_ascii(c, line_breaks); };
  // Text made only of plain bytes is copied unchanged, without decoding.
  if (std::all_of(text.begin(), text.end(), plain)) {
    out.append(text);
    return;
  }
  out.reserve(out.size() + text.size());
  diagnostic::utf8::for_each(text, [&](const Piece& piece) {
    if (piece.bytes.size() == 1 && plain(piece.bytes.front())) {
      out.push_back(piece.bytes.front());
    } else {
      // One piece at a time, so that backslashes and quotes around it stay as they are.
      out.append(diagnostic::escaped(piece.bytes));
    }
  });
}

std::string json_string(std::string_view text) {
  return quoted_string(text, Quoted::Json);
}

std::string yaml_string(std::string_view text) {
  return quoted_string(text, Quoted::Yaml);
}

std::string xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  diagnostic::utf8::for_each(text, [&](const Piece& piece) {
    switch (piece.scalar) {
      case U'&':
        out += "&amp;";
        return;
      case U'<':
        out += "&lt;";
        return;
      case U'>':
        out += "&gt;";
        return;
      case U'"':
        out += "&quot;";
        return;
      case U'\'':
        out += "&apos;";
        return;
      default:
        break;
    }
    // A NUL byte or U+FFFE has no legal character reference, so it takes the terminal's escaped
    // form; a carryable character that the rule escapes, such as U+202E, becomes &#8238;.
    if (!xml_can_carry(piece)) {
      out.append(diagnostic::escaped(piece.bytes));
    } else if (shown_escaped(piece)) {
      append_code(out, "&#%u;", piece.scalar);
    } else {
      out.append(piece.bytes);
    }
  });
  return out;
}

std::string tap_text(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '#' && text[i] != '\\') continue;
    out.append(terminal_text(text.substr(start, i - start)));
    out.append(text[i] == '#' ? "\\u{23}" : "\\u{5c}");
    start = i + 1;
  }
  out.append(terminal_text(text.substr(start)));
  const auto last = out.find_last_not_of(" \t");
  if (last != std::string::npos && out[last] == '{') out.replace(last, 1, "\\u{7b}");
  return out;
}

}  // namespace vennastrel::harness
