// The ICU that quoting loads on demand answers as ICU linked as usual does,
// and quoting stays sound without it.
#include "icu.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <optional>

namespace {

namespace icu = diagnostic::icu;

TEST(Icu, LoadedAnswersAreIcusForEveryCodePoint) {
  const auto& loaded = icu::process_library();
  ASSERT_TRUE(loaded.has_value()) << icu::kCommonLibrary;
  int differences = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const bool same = loaded->char_type(c) == u_charType(c) &&
                      loaded->has_binary_property(c, UCHAR_GRAPHEME_EXTEND) ==
                          u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) &&
                      loaded->has_binary_property(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ==
                          u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
                      loaded->int_property_value(c, UCHAR_EAST_ASIAN_WIDTH) ==
                          u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    if (!same && ++differences <= 5) ADD_FAILURE() << "U+" << std::hex << c;
  }
  EXPECT_EQ(differences, 0);
}

struct EscapeCase {
  const char* what;
  char32_t scalar;
  bool with_icu;  // without ICU, every scalar beyond ASCII is escaped
};

TEST(Icu, EscapesByPropertiesAndEverythingWithoutIcu) {
  const EscapeCase cases[] = {
      {"letter", U'\u00E9', false},
      {"symbol beyond the basic plane", U'\U0001F600', false},
      {"no-break space", U'\u00A0', true},
      {"combining accent (grapheme extend)", U'\u0301', true},
      {"variation selector (default ignorable)", U'\uFE0F', true},
      {"zero-width joiner (format)", U'\u200D', true},
      {"C1 control", U'\u0085', true},
      {"line separator", U'\u2028', true},
      {"private use", U'\uE000', true},
      {"unassigned", U'\u0378', true},
  };
  const auto& loaded = icu::process_library();
  ASSERT_TRUE(loaded.has_value());
  for (const auto& c : cases) {
    EXPECT_EQ(icu::needs_escape(c.scalar, loaded), c.with_icu) << c.what;
    EXPECT_TRUE(icu::needs_escape(c.scalar, std::nullopt)) << c.what;
  }
}

TEST(Icu, AMissingLibraryOrEntryLoadsNothing) {
  for (const char* file : {"libvennastrel-no-such-library.so.0", "libc.so.6"}) {
    EXPECT_FALSE(icu::load(file).has_value()) << file;
  }
  EXPECT_TRUE(icu::load(icu::kCommonLibrary).has_value());
}

}  // namespace
