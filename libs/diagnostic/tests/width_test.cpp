#include "vennastrel/diagnostic/width.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ColumnWidth, WideCountTwoAttachedNoneOthersOne) {
  struct Case {
    const char* what;
    const char* text;
    std::size_t columns;
  };
  const Case cases[] = {
      {"ASCII", "--help", 6},
      {"empty", "", 0},
      {"accented letter", "caf\xC3\xA9", 4},
      {"em dash", "\xE2\x80\x94", 1},
      {"CJK ideographs", "\xE7\x94\xBB\xE5\x83\x8F", 4},
      {"fullwidth letter", "\xEF\xBC\xA1", 2},
      {"hiragana and ASCII",
       "a\xE3\x81\x82"
       "b",
       4},
      {"combining accent", "e\xCC\x81", 1},
      {"zero width space",
       "a\xE2\x80\x8B"
       "b",
       2},
      {"emoji beyond the basic plane", "\xF0\x9F\x98\x80", 2},
      {"ill-formed byte", "a\xFF", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(diagnostic::column_width(c.text), c.columns) << c.what;
}

}  // namespace
