#include "escape.hpp"

#include <algorithm>
#include <cstdio>

#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace harness {
namespace {

bool plain_ascii(char c, LineBreaks line_breaks) {
  return (c >= 0x20 && c < 0x7F) || c == '\t' || (c == '\n' && line_breaks == LineBreaks::Keep);
}

}  // namespace

std::string terminal_text(std::string_view text, LineBreaks line_breaks) {
  const auto plain = [&](char c) { return plain_ascii(c, line_breaks); };
  if (std::all_of(text.begin(), text.end(), plain)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  diagnostic::utf8::for_each(text, [&](const diagnostic::utf8::Piece& piece) {
    if (piece.bytes.size() == 1 && plain(piece.bytes.front())) {
      out.push_back(piece.bytes.front());
    } else {
      // One piece at a time, so that backslashes and quotes around it stay as they are.
      out.append(diagnostic::escaped(piece.bytes));
    }
  });
  return out;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  diagnostic::utf8::for_each(text, [&](const diagnostic::utf8::Piece& piece) {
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
    const bool c1 = c >= 0x80 && c <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1 || c == 0x2028 || c == 0x2029 || c == 0xFFFE || c == 0xFFFF) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else if (piece.well_formed) {
      out.append(piece.bytes);
    } else {
      diagnostic::utf8::append(out, c);
    }
  });
  return out + "\"";
}

std::string xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  diagnostic::utf8::for_each(text, [&](const diagnostic::utf8::Piece& piece) {
    const char32_t c = piece.scalar;
    switch (c) {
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
      case U'\n':
        out += "&#10;";
        return;
      case U'\r':
        out += "&#13;";
        return;
      case U'\t':
        out += "&#9;";
        return;
      default:
        break;
    }
    const bool allowed = (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
                         (c >= 0x10000 && c <= 0x10FFFF);
    if (!allowed) return;
    if (piece.well_formed) {
      out.append(piece.bytes);
    } else {
      diagnostic::utf8::append(out, c);
    }
  });
  return out;
}

}  // namespace harness
