#include "vennastrel/diagnostic/quote.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "icu.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::diagnostic {
namespace {

// The characters with a two-character escape, and the letter after the backslash.
struct ShortEscape {
  char32_t scalar;
  char letter;
};
constexpr ShortEscape kShortEscapes[] = {{U'\\', '\\'}, {U'"', '"'},  {U'\t', 't'},
                                         {U'\r', 'r'},  {U'\n', 'n'}, {U'\0', '0'}};

// The letter of the scalar's two-character escape, or 0 when it has none.
constexpr char short_escape_letter(char32_t scalar) {
  for (const auto& escape : kShortEscapes) {
    if (escape.scalar == scalar) return escape.letter;
  }
  return 0;
}

// The byte that a two-character escape stands for, or none for another letter.
std::optional<char> short_escape_byte(char letter) {
  for (const auto& escape : kShortEscapes) {
    if (escape.letter == letter) return static_cast<char>(escape.scalar);
  }
  return std::nullopt;
}

constexpr bool needs_unicode_escape(char32_t scalar) {
  // Most shown text is ASCII, where only the controls need it; no ICU look-up for those.
  if (scalar < 0x80) return scalar < 0x20 || scalar == 0x7F;
  return icu::needs_escape(scalar, icu::process_library());
}

constexpr bool stands_as_itself_slowly(char32_t scalar) {
  return short_escape_letter(scalar) == 0 && !needs_unicode_escape(scalar);
}

// The same for ASCII, looked up: runs of it are the bulk of most texts.
constexpr auto kAsciiStandsAsItself = [] {
  std::array<bool, 0x80> table{};
  for (char32_t c = 0; c < 0x80; ++c) table[c] = stands_as_itself_slowly(c);
  return table;
}();

void append_hex(std::string& out, std::uint32_t value, bool upper, int min_digits) {
  char buffer[8];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  (void)ec;  // eight hex digits always fit
  for (auto n = end - buffer; n < min_digits; ++n) out.push_back('0');
  for (const char* p = buffer; p != end; ++p) {
    out.push_back(upper && *p >= 'a' ? static_cast<char>(*p - 'a' + 'A') : *p);
  }
}

// The value of a hex digit in the one case that escaping writes, or -1.
int hex_digit(char c, bool upper) {
  if (c >= '0' && c <= '9') return c - '0';
  const char a = upper ? 'A' : 'a';
  if (c >= a && c <= a + 5) return c - a + 10;
  return -1;
}

// Reads the escape that starts at content[i], a backslash, and advances i past it.
// Only the forms `escaped` writes are accepted, each for what it writes them for.
bool unescape_one(std::string_view content, std::size_t& i, std::string& bytes) {
  if (content.size() - i < 2) return false;
  const char kind = content[i + 1];
  if (kind == 'x') {
    // A run of \xNN stands for bytes outside any valid sequence; escaping writes
    // every byte of such a run this way, and nothing else.
    std::string run;
    while (content.size() - i >= 4 && content[i] == '\\' && content[i + 1] == 'x') {
      const int high = hex_digit(content[i + 2], true);
      const int low = hex_digit(content[i + 3], true);
      if (high < 0 || low < 0) return false;
      run.push_back(static_cast<char>(high * 16 + low));
      i += 4;
    }
    if (run.empty()) return false;
    // What follows the run starts a character, so the run decodes alone as in context.
    bool any_well_formed = false;
    utf8::for_each(run, [&](const utf8::Piece& piece) { any_well_formed |= piece.well_formed; });
    if (any_well_formed) return false;
    bytes.append(run);
    return true;
  }
  if (kind == 'u') {
    // \u{hex}: lowercase digits without leading zeros, for a scalar value
    // that has no other form.
    std::size_t j = i + 2;
    if (j == content.size() || content[j] != '{') return false;
    ++j;
    std::uint32_t scalar = 0;
    const std::size_t first = j;
    for (; j < content.size() && j - first < 6; ++j) {
      const int digit = hex_digit(content[j], false);
      if (digit < 0) break;
      scalar = scalar * 16 + static_cast<std::uint32_t>(digit);
    }
    if (j == first || content[first] == '0' || j == content.size() || content[j] != '}') {
      return false;
    }
    const bool is_scalar_value = scalar <= 0x10FFFF && (scalar < 0xD800 || scalar > 0xDFFF);
    if (!is_scalar_value || short_escape_letter(scalar) != 0 || !needs_unicode_escape(scalar)) {
      return false;
    }
    utf8::append(bytes, static_cast<char32_t>(scalar));
    i = j + 1;
    return true;
  }
  const auto byte = short_escape_byte(kind);
  if (!byte) return false;
  bytes.push_back(*byte);
  i += 2;
  return true;
}

}  // namespace

bool stands_as_itself(char32_t scalar) {
  return scalar < 0x80 ? kAsciiStandsAsItself[scalar] : stands_as_itself_slowly(scalar);
}

std::string escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto escape = [&](char32_t scalar, std::string_view as_is) {
    if (const char letter = short_escape_letter(scalar)) {
      out.push_back('\\');
      out.push_back(letter);
    } else if (needs_unicode_escape(scalar)) {
      out.append("\\u{");
      append_hex(out, static_cast<std::uint32_t>(scalar), false, 1);
      out.push_back('}');
    } else {
      out.append(as_is);
    }
  };
  utf8::for_each_run(
      bytes,
      [&](std::string_view run) {
        // What stands as itself goes over in stretches.
        std::size_t start = 0;
        for (std::size_t i = 0; i < run.size(); ++i) {
          const char32_t scalar = static_cast<unsigned char>(run[i]);
          if (stands_as_itself(scalar)) continue;
          out.append(run.substr(start, i - start));
          escape(scalar, run.substr(i, 1));
          start = i + 1;
        }
        out.append(run.substr(start));
      },
      [&](const utf8::Piece& piece) {
        if (piece.well_formed) {
          escape(piece.scalar, piece.bytes);
          return true;
        }
        for (const char byte : piece.bytes) {
          out.append("\\x");
          append_hex(out, static_cast<std::uint8_t>(byte), true, 2);
        }
        return true;
      });
  return out;
}

std::string quote(std::string_view bytes) {
  std::string out = "\"";
  out.append(escaped(bytes));
  out.push_back('"');
  return out;
}

std::string quote_shortened(std::string_view bytes) {
  if (is_shown_whole(bytes)) return quote(bytes);
  constexpr std::size_t kShownEachEnd = 256;
  // A cut inside a character would show its bytes as if they were no UTF-8:
  // each cut moves inwards to the start of a character, past at most the
  // three continuation bytes that a character can have.
  const auto is_continuation = [&](std::size_t i) {
    return (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
  };
  std::size_t head = kShownEachEnd;
  for (int moved = 0; moved < 3 && is_continuation(head); ++moved) --head;
  std::size_t tail = bytes.size() - kShownEachEnd;
  for (int moved = 0; moved < 3 && is_continuation(tail); ++moved) ++tail;
  std::string out = quote(bytes.substr(0, head));
  out.append("...").append(quote(bytes.substr(tail)));
  out.append(" (").append(std::to_string(bytes.size())).append(" bytes)");
  return out;
}

std::string quote_path(const std::filesystem::path& path) {
  return diagnostic::quote(std::string_view(path.native()));
}

bool unescape(std::string_view content, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < content.size();) {
    if (content[i] == '\\') {
      if (!unescape_one(content, i, bytes)) return false;
      continue;
    }
    const auto piece = utf8::next(content, i);
    if (!piece.well_formed || !stands_as_itself(piece.scalar)) return false;
    bytes.append(piece.bytes);
  }
  return true;
}

}  // namespace vennastrel::diagnostic
