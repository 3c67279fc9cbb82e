#include "vennastrel/diagnostic/quote.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vennastrel/diagnostic/form.hpp"

namespace {

struct QuoteCase {
  const char* what;
  std::string input;
  std::string expected;
};

void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << c.what;
}

class QuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, QuotesAndEscapes) {
  const auto& c = GetParam();
  EXPECT_EQ(diagnostic::quote(c.input), c.expected) << c.what;
  std::string back;
  ASSERT_TRUE(diagnostic::unescape(diagnostic::escaped(c.input), back)) << c.what;
  EXPECT_EQ(back, c.input) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Characters, QuoteTest,
    testing::Values(
        QuoteCase{"plain", "portal.dat", R"("portal.dat")"}, QuoteCase{"empty", "", R"("")"},
        QuoteCase{"double quote", "say \"hi\"", R"("say \"hi\"")"},
        QuoteCase{"backslash", "a\\b", R"("a\\b")"}, QuoteCase{"tab", "a\tb", R"("a\tb")"},
        QuoteCase{"carriage return", "a\rb", R"("a\rb")"},
        QuoteCase{"line feed", "a\nb", R"("a\nb")"},
        QuoteCase{"nul", std::string("a\0b", 3), R"("a\0b")"},
        QuoteCase{"single quote stays", "it's", R"("it's")"},
        QuoteCase{"other control", "\x1b[0m", R"("\u{1b}[0m")"},
        QuoteCase{"delete", "\x7f", R"("\u{7f}")"},
        QuoteCase{"combining acute", "e\xCC\x81", R"("e\u{301}")"},
        QuoteCase{"zero width space (Cf)", "a\xE2\x80\x8B", R"("a\u{200b}")"},
        QuoteCase{"no-break space (Zs)", "a\xC2\xA0", R"("a\u{a0}")"},
        QuoteCase{"line separator (Zl)", "\xE2\x80\xA8", R"("\u{2028}")"},
        QuoteCase{"private use (Co)", "\xEE\x80\x80", R"("\u{e000}")"},
        QuoteCase{"unassigned (Cn)", "\xF3\xA0\x80\x80", R"("\u{e0000}")"},
        QuoteCase{"hangul filler (default-ignorable letter)",
                  "a\xE3\x85\xA4"
                  "b",
                  R"("a\u{3164}b")"},
        QuoteCase{"halfwidth hangul filler", "\xEF\xBE\xA0", R"("\u{ffa0}")"},
        // Joiners and variation selectors are escaped inside emoji too: the
        // escaped form shows which of the look-alike sequences was given.
        QuoteCase{"zero width joiner in an emoji sequence",
                  "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
                  "\"\xF0\x9F\x91\xA8\\u{200d}\xF0\x9F\x91\xA9\""},
        QuoteCase{"variation selector after a heart", "\xE2\x9D\xA4\xEF\xB8\x8F",
                  "\"\xE2\x9D\xA4\\u{fe0f}\""},
        QuoteCase{"printable non-ASCII stays", "\xC3\xA9 \xE2\x80\x94",
                  "\"\xC3\xA9 \xE2\x80\x94\""},
        QuoteCase{"byte 0xFF",
                  "a\xFF"
                  "b",
                  R"("a\xFFb")"},
        QuoteCase{"truncated sequence, byte by byte", "\xF0\x9F\x98", R"("\xF0\x9F\x98")"},
        QuoteCase{"encoded surrogate", "\xED\xA0\x80", R"("\xED\xA0\x80")"}));

TEST(QuotePath, QuotesTheNativeBytes) {
  EXPECT_EQ(diagnostic::quote_path(std::filesystem::path("dir/\xFF.dat")), R"("dir/\xFF.dat")");
}

TEST(Unescape, RejectsWhatEscapingCannotProduce) {
  std::string bytes;
  const std::string_view bad[] = {
      // malformed escapes
      "\\", "\\q", "\\x4", "\\xZZ", "\\u{}", "\\u{12", "\\u12}", "\\u{1234567}",
      // escapes of what stands as itself or has a shorter form
      "\\x41", "\\u{41}", "\\u{0041}", "\\u{9}", "\\u{22}", "\\xC3\\xA9",
      // escapes in another spelling than the one written
      "\\xff", "\\u{1B}", "\\u{01b}",
      // escapes of what is not a scalar value
      "\\u{d800}", "\\u{110000}",
      // characters that are always escaped, standing as themselves
      "\"", "a\tb", "\x1b", "\xFF", "\xE3\x85\xA4", std::string_view("\0", 1)};
  for (const auto text : bad) {
    EXPECT_FALSE(diagnostic::unescape(text, bytes)) << diagnostic::quote(text);
  }
}

TEST(Form, ComposesVariantsAndOptionals) {
  EXPECT_EQ(diagnostic::tuple_form("DatOpen", {diagnostic::form("a.dat"), diagnostic::form("no")}),
            R"(DatOpen("a.dat", "no"))");
  EXPECT_EQ(diagnostic::record_form("DatRead", {{"id", diagnostic::form(7u)}, {"source", "X"}}),
            "DatRead { id: 7, source: X }");
  EXPECT_EQ(diagnostic::form(std::optional<std::string>()), "None");
  EXPECT_EQ(diagnostic::form(std::optional<std::string>("eor/portal")), R"(Some("eor/portal"))");
}

}  // namespace
