// The quoted, escaped one-line form of texts and paths used in diagnostics.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace diagnostic {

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

// Reverses `escaped`: the bytes that produced `content`. Accepts exactly the
// texts that `escaped` produces, each escape only where `escaped` writes it,
// so that escaped(bytes) == content whenever it returns true.
bool unescape(std::string_view content, std::string& bytes);

}  // namespace diagnostic
