// The quoted, escaped one-line form of texts and paths used in diagnostics.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vennastrel::diagnostic {

// The content between the quotes: backslash, double quote, tab, CR, LF and NUL
// as two-character escapes; non-printable, default-ignorable and
// grapheme-extending characters as \u{hex} (lowercase, no leading zeros);
// bytes outside any valid UTF-8 sequence as \xNN (uppercase). Everything else,
// the single quote included, stands as itself. The result is valid UTF-8 and
// holds no control character.
std::string escaped(std::string_view bytes);

// Whether `escaped` writes the scalar value as itself: false for the ones it
// escapes, the backslash and the double quote included. Texts in other forms
// (JSON, XML) escape the same characters in their own syntax.
bool stands_as_itself(char32_t scalar);

// `escaped` between double quotes.
std::string quote(std::string_view bytes);
std::string quote_path(const std::filesystem::path& path);

// The most bytes of a text that `quote_shortened` shows whole.
inline constexpr std::size_t kShownWholeBytes = 4096;

inline bool is_shown_whole(std::string_view bytes) {
  return bytes.size() <= kShownWholeBytes;
}

// `quote` for a text that a message shows and that came from outside, where
// nothing bounds its length: a line of a file can be megabytes long. A text
// of more than kShownWholeBytes bytes shows only its first and last 256 bytes
// or so, each cut between characters and quoted, and its length:
// "--aaa"..."aaa" (62914560 bytes). A message shows such a text once.
std::string quote_shortened(std::string_view bytes);

// Reverses `escaped`: the bytes that produced `content`. Accepts exactly the
// texts that `escaped` produces, each escape only where `escaped` writes it,
// so that escaped(bytes) == content whenever it returns true.
bool unescape(std::string_view content, std::string& bytes);

}  // namespace vennastrel::diagnostic
