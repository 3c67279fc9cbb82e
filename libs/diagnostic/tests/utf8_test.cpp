#include "vennastrel/diagnostic/utf8.hpp"

#include <gtest/gtest.h>

namespace {

using diagnostic::utf8::to_valid_lossy;

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSubsequenceOnce) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::string r = kReplacement;
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xF0\x9F\x98", r},  // truncated four-byte sequence: one piece
      {"\xF0\x9F\x98"
       "a",
       r + "a"},
      {"\xC0\xAF", r + r},                  // C0 never starts a sequence
      {"\xED\xA0\x80", r + r + r},          // an encoded surrogate is three pieces
      {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\x80\x80", r + r},
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_lossy(c.input), c.expected) << c.input;
}

TEST(Utf8, ValidityAndCounts) {
  EXPECT_TRUE(diagnostic::utf8::is_valid(""));
  EXPECT_TRUE(diagnostic::utf8::is_valid("- boot:   Phase 5.0 obj 8 \xE2\x80\x94 x"));
  EXPECT_FALSE(diagnostic::utf8::is_valid("ok\xFF"));
  EXPECT_EQ(diagnostic::utf8::scalar_count("a\xE2\x80\x94"
                                           "b"),
            3u);
  EXPECT_EQ(diagnostic::utf8::decode_lossy("\xE2\x80\x94\xFF"), U"\u2014\uFFFD");
}

}  // namespace
