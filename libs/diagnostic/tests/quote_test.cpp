/*
 * Table tests for quoting outside text in diagnostics. They check the exact output of quote, that
 * unescape gives back the original bytes from escaped, and that unescape refuses any spelling
 * escaping never writes. They also check how texts over 4096 bytes are shortened to their ends,
 * how paths are quoted by their native bytes, and how form, tuple_form and record_form compose
 * values.
 */
#include "vennastrel/diagnostic/quote.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vennastrel/diagnostic/form.hpp"
#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace diagnostic = vennastrel::diagnostic;

namespace {

using namespace std::string_view_literals;

struct QuoteRow {
  std::string_view label;
  std::string_view input;
  std::string_view expected;
};

constexpr QuoteRow kQuotes[] = {
    {"plain", "portal.dat", R"("portal.dat")"},
    {"empty", "", R"("")"},
    {"double quote", "say \"hi\"", R"("say \"hi\"")"},
    {"backslash", "a\\b", R"("a\\b")"},
    {"tab", "a\tb", R"("a\tb")"},
    {"carriage return", "a\rb", R"("a\rb")"},
    {"line feed", "a\nb", R"("a\nb")"},
    {"nul", "a\0b"sv, R"("a\0b")"},
    {"single quote stays", "it's", R"("it's")"},
    {"other control", "\x1b[0m", R"("\u{1b}[0m")"},
    {"delete", "\x7f", R"("\u{7f}")"},
    {"combining acute", "e\xCC\x81", R"("e\u{301}")"},
    {"zero width space (Cf)", "a\xE2\x80\x8B", R"("a\u{200b}")"},
    {"no-break space (Zs)", "a\xC2\xA0", R"("a\u{a0}")"},
    {"line separator (Zl)", "\xE2\x80\xA8", R"("\u{2028}")"},
    {"private use (Co)", "\xEE\x80\x80", R"("\u{e000}")"},
    {"unassigned (Cn)", "\xF3\xA0\x80\x80", R"("\u{e0000}")"},
    {"hangul filler (default-ignorable letter)",
     "a\xE3\x85\xA4"
     "b",
     R"("a\u{3164}b")"},
    {"halfwidth hangul filler", "\xEF\xBE\xA0", R"("\u{ffa0}")"},
    // Joiners and variation selectors are escaped inside emoji too: the
    // escaped form shows which of the look-alike sequences was given.
    {"zero width joiner in an emoji sequence", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
     "\"\xF0\x9F\x91\xA8\\u{200d}\xF0\x9F\x91\xA9\""},
    {"variation selector after a heart", "\xE2\x9D\xA4\xEF\xB8\x8F", "\"\xE2\x9D\xA4\\u{fe0f}\""},
    {"printable non-ASCII stays", "\xC3\xA9 \xE2\x80\x94", "\"\xC3\xA9 \xE2\x80\x94\""},
    {"byte 0xFF",
     "a\xFF"
     "b",
     R"("a\xFFb")"},
    {"truncated sequence, byte by byte", "\xF0\x9F\x98", R"("\xF0\x9F\x98")"},
    {"encoded surrogate", "\xED\xA0\x80", R"("\xED\xA0\x80")"},
};

// What cannot come out of escaping, each row one way of it.
struct RejectedRow {
  // A short description of the way this text goes wrong.
  std::string_view label;
  std::string_view text;
};

// Each row is either malformed, or an escape in a form escaping never writes, or a raw character
// escaping always replaces. Since unescape refuses them all, each escaped text has exactly one
// spelling.
constexpr RejectedRow kRejected[] = {
    {"lone backslash", "\\"},
    {"unknown escape", "\\q"},
    {"short byte escape", "\\x4"},
    {"byte escape of no digits", "\\xZZ"},
    {"empty scalar escape", "\\u{}"},
    {"unclosed scalar escape", "\\u{12"},
    {"unopened scalar escape", "\\u12}"},
    {"scalar escape of seven digits", "\\u{1234567}"},
    // escapes of what stands as itself or has a shorter form
    {"escaped ASCII letter", "\\x41"},
    {"scalar escape of an ASCII letter", "\\u{41}"},
    {"scalar escape with leading zeros", "\\u{0041}"},
    {"scalar escape of a tab", "\\u{9}"},
    {"scalar escape of a quote", "\\u{22}"},
    {"escaped bytes of a printable letter", "\\xC3\\xA9"},
    // escapes in another spelling than the one written
    {"lower-case byte escape", "\\xff"},
    {"upper-case scalar escape", "\\u{1B}"},
    {"scalar escape with a leading zero", "\\u{01b}"},
    // escapes of what is not a scalar value
    {"surrogate", "\\u{d800}"},
    {"beyond U+10FFFF", "\\u{110000}"},
    // characters that are always escaped, standing as themselves
    {"raw quote", "\""},
    {"raw tab", "a\tb"},
    {"raw escape", "\x1b"},
    {"raw byte 0xFF", "\xFF"},
    {"raw hangul filler", "\xE3\x85\xA4"},
    {"raw nul", "\0"sv},
};

// Concatenates text with itself the given number of times.
std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(text);
  return out;
}

struct ShortenedRow {
  std::string_view label;
  std::string input;
  std::string expected;
};

// Up to 4096 bytes a text is quoted whole. Past that, about 256 bytes from each end are quoted and
// joined by "...", followed by the full byte count. With "ab" and then three-byte characters, the
// first cut at 256 falls inside a character, so 2 + 84 × 3 = 254 bytes are kept; at the end, 85 ×
// 3 = 255 are kept. Lone 0x80 bytes keep 253 at each end.
const ShortenedRow kShortened[] = {
    {"up to the limit, whole", std::string(4096, 'a'), "\"" + std::string(4096, 'a') + "\""},
    {"a byte more, its ends and its length", std::string(4097, 'a'),
     "\"" + std::string(256, 'a') + "\"...\"" + std::string(256, 'a') + "\" (4097 bytes)"},
    {"escaped in each part", "\x1b" + std::string(5000, 'b') + "\n",
     "\"\\u{1b}" + std::string(255, 'b') + "\"...\"" + std::string(255, 'b') +
         "\\n\" (5002 bytes)"},
    // "ab" and then three-byte characters: the cuts fall inside characters.
    {"cut between characters", "ab" + repeated("\xE2\x82\xAC", 1500),
     "\"ab" + repeated("\xE2\x82\xAC", 84) + "\"...\"" + repeated("\xE2\x82\xAC", 85) +
         "\" (4502 bytes)"},
    {"bytes that are no UTF-8 move a cut by three at most", repeated("\x80", 5000),
     "\"" + repeated("\\x80", 253) + "\"...\"" + repeated("\\x80", 253) + "\" (5000 bytes)"},
};

}  // namespace

// A text from outside shows whole up to a few kilobytes; a longer one, its ends.
HARNESS_TABLE(quote, shortened_beyond_a_few_kilobytes, kShortened, row) {
  HARNESS_CHECK(diagnostic::quote_shortened(row.input) == row.expected);
  // Whole exactly up to 4096 bytes, the same limit quote_shortened uses.
  HARNESS_CHECK(diagnostic::is_shown_whole(row.input) == (row.input.size() <= 4096));
}

// Quoting escapes what it must, and unescaping gives back the bytes.
HARNESS_TABLE(quote, quotes_and_escapes, kQuotes, row) {
  HARNESS_CHECK(diagnostic::quote(row.input) == row.expected);
  std::string back;
  // The round trip must hold even for bytes that are not valid UTF-8.
  HARNESS_REQUIRE(diagnostic::unescape(diagnostic::escaped(row.input), back));
  HARNESS_CHECK(back == row.input);
}

HARNESS_TEST(quote, paths_by_their_native_bytes) {
  // The 0xFF byte in the path is kept as a byte and shown as \xFF.
  HARNESS_CHECK(diagnostic::quote_path(std::filesystem::path("dir/\xFF.dat")) ==
                R"("dir/\xFF.dat")"sv);
}

HARNESS_TABLE(unescape, rejects_what_escaping_cannot_produce, kRejected, row) {
  std::string bytes;
  HARNESS_CHECK(!diagnostic::unescape(row.text, bytes));
}

// tuple_form writes Name(a, b) and record_form writes Name { k: v }, while an empty optional shows
// as None and a filled one as Some(...). The string "X" given straight to record_form shows
// unquoted, whereas form quotes a string.
HARNESS_TEST(form, composes_variants_and_optionals) {
  HARNESS_CHECK(
      diagnostic::tuple_form("DatOpen", {diagnostic::form("a.dat"), diagnostic::form("no")}) ==
      R"(DatOpen("a.dat", "no"))"sv);
  HARNESS_CHECK(
      diagnostic::record_form("DatRead", {{"id", diagnostic::form(7u)}, {"source", "X"}}) ==
      "DatRead { id: 7, source: X }"sv);
  HARNESS_CHECK(diagnostic::form(std::optional<std::string>()) == "None"sv);
  HARNESS_CHECK(diagnostic::form(std::optional<std::string>("eor/portal")) ==
                R"(Some("eor/portal"))"sv);
}
