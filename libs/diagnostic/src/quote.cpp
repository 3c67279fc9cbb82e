#include "diagnostic/quote.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <cstdint>

#include "diagnostic/utf8.hpp"

namespace diagnostic {
namespace {

bool needs_unicode_escape(char32_t scalar) {
  const auto c = static_cast<UChar32>(scalar);
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return scalar != U' ';
    default:
      return false;
  }
}

void append_hex(std::string& out, std::uint32_t value, bool upper, int min_digits) {
  char buffer[8];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  (void)ec;  // eight hex digits always fit
  for (auto n = end - buffer; n < min_digits; ++n) out.push_back('0');
  for (const char* p = buffer; p != end; ++p) {
    out.push_back(upper && *p >= 'a' ? static_cast<char>(*p - 'a' + 'A') : *p);
  }
}

}  // namespace

std::string escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  utf8::for_each(bytes, [&](const utf8::Piece& piece) {
    if (!piece.well_formed) {
      for (const char byte : piece.bytes) {
        out.append("\\x");
        append_hex(out, static_cast<std::uint8_t>(byte), true, 2);
      }
      return;
    }
    switch (piece.scalar) {
      case U'\\':
        out.append("\\\\");
        return;
      case U'"':
        out.append("\\\"");
        return;
      case U'\t':
        out.append("\\t");
        return;
      case U'\r':
        out.append("\\r");
        return;
      case U'\n':
        out.append("\\n");
        return;
      case U'\0':
        out.append("\\0");
        return;
      default:
        break;
    }
    if (needs_unicode_escape(piece.scalar)) {
      out.append("\\u{");
      append_hex(out, static_cast<std::uint32_t>(piece.scalar), false, 1);
      out.push_back('}');
      return;
    }
    out.append(piece.bytes);
  });
  return out;
}

std::string quote(std::string_view bytes) {
  std::string out = "\"";
  out.append(escaped(bytes));
  out.push_back('"');
  return out;
}

std::string quote_path(const std::filesystem::path& path) {
  return diagnostic::quote(std::string_view(path.native()));
}

bool unescape(std::string_view content, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < content.size();) {
    if (content[i] != '\\') {
      bytes.push_back(content[i++]);
      continue;
    }
    if (++i == content.size()) return false;
    const char kind = content[i++];
    switch (kind) {
      case '\\':
        bytes.push_back('\\');
        break;
      case '"':
        bytes.push_back('"');
        break;
      case 't':
        bytes.push_back('\t');
        break;
      case 'r':
        bytes.push_back('\r');
        break;
      case 'n':
        bytes.push_back('\n');
        break;
      case '0':
        bytes.push_back('\0');
        break;
      case 'x': {
        std::uint8_t byte = 0;
        if (content.size() - i < 2) return false;
        auto [end, ec] = std::from_chars(content.data() + i, content.data() + i + 2, byte, 16);
        if (ec != std::errc() || end != content.data() + i + 2) return false;
        bytes.push_back(static_cast<char>(byte));
        i += 2;
        break;
      }
      case 'u': {
        const auto close = content.find('}', i);
        if (i == content.size() || content[i] != '{' || close == std::string_view::npos) {
          return false;
        }
        std::uint32_t scalar = 0;
        auto [end, ec] =
            std::from_chars(content.data() + i + 1, content.data() + close, scalar, 16);
        if (ec != std::errc() || end != content.data() + close || close == i + 1) return false;
        utf8::append(bytes, static_cast<char32_t>(scalar));
        i = close + 1;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace diagnostic
