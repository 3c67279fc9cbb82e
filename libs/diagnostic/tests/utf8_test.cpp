/*
 * Checks the UTF-8 helpers. Lossy conversion must turn each maximal ill-formed subsequence into
 * exactly one U+FFFD. Validity, scalar counting and lossy decoding are tried on short mixed texts.
 */
#include "vennastrel/diagnostic/utf8.hpp"

#include <string>
#include <string_view>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace diagnostic = vennastrel::diagnostic;

namespace {

using namespace std::string_view_literals;

// U+FFFD encoded in UTF-8; r is a short alias for it in the rows below.
const std::string kReplacement = "\xEF\xBF\xBD";
const std::string& r = kReplacement;

// [table]
struct LossyRow {
  std::string_view label;
  std::string input;
  std::string expected;
};

// "\xF0\x9F\x98" is the start of a valid four-byte sequence, so it gives one replacement. 0xC0
// never begins a sequence, and 0xED followed by 0xA0 would encode a surrogate, so each of their
// bytes is replaced on its own.
const LossyRow kLossy[] = {
    {"plain", "plain", "plain"},
    {"two-byte letter", "\xC3\xA9", "\xC3\xA9"},
    {"byte 0xFF",
     "a\xFF"
     "b",
     "a" + r + "b"},
    {"truncated four-byte sequence, one piece", "\xF0\x9F\x98", r},
    {"truncated sequence before a letter",
     "\xF0\x9F\x98"
     "a",
     r + "a"},
    {"C0 never starts a sequence", "\xC0\xAF", r + r},
    {"encoded surrogate, three pieces", "\xED\xA0\x80", r + r + r},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
    {"lone continuation bytes", "\x80\x80", r + r},
};

}  // namespace

// Each maximal ill-formed subsequence becomes one replacement character.
HARNESS_TABLE(utf8_lossy, replaces_each_maximal_ill_formed_subsequence_once, kLossy, row) {
  HARNESS_CHECK(diagnostic::utf8::to_valid_lossy(row.input) == row.expected);
}
// [table]

// [test]
HARNESS_TEST(utf8, validity_and_counts) {
  HARNESS_CHECK(diagnostic::utf8::is_valid(""));
  // Mixes ASCII with a three-byte em dash, which is valid.
  HARNESS_CHECK(diagnostic::utf8::is_valid("- boot:   Phase 5.0 obj 8 \xE2\x80\x94 x"));
  HARNESS_CHECK(!diagnostic::utf8::is_valid("ok\xFF"));
  // The em dash counts as one scalar, so three scalars in five bytes.
  HARNESS_CHECK(diagnostic::utf8::scalar_count("a\xE2\x80\x94"
                                               "b") == 3u);
  // The em dash decodes to its scalar, and the lone 0xFF decodes to U+FFFD.
  HARNESS_CHECK(diagnostic::utf8::decode_lossy("\xE2\x80\x94\xFF") == U"\u2014\uFFFD"sv);
}
// [test]
