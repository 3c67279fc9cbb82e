#include "escape.hpp"

#include <cstdio>

#include "diagnostic/utf8.hpp"

namespace harness {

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
    if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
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
