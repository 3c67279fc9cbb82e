/*
 * Checks StyledText, which builds text from plain parts and styled spans. It renders two ways:
 * ansi() wraps each non-empty styled span in its escape codes followed by a reset, and plain() or
 * plain_text() gives the characters alone. The trimming and newline helpers edit the end of the
 * text. Free functions strip escape sequences and measure width in scalar values.
 */
#include "vennastrel/cli/styled_text.hpp"

#include <gtest/gtest.h>

namespace cli = vennastrel::cli;

namespace {

// The expected string fixes each default style: heading is bold and underline, error is bold and
// red, valid is green, invalid is yellow, and placeholder writes no codes at all.
TEST(StyledText, StylesWriteEffectsThenColourAndReset) {
  const cli::Styles styles;
  cli::StyledText text;
  text.append(styles.heading, "Options:").append(" ").append(styles.error, "error:");
  text.append(styles.valid, "ok").append(styles.invalid, "bad").append(styles.placeholder, "<V>");
  text.append(styles.literal, "");  // an empty span writes nothing
  EXPECT_EQ(text.ansi(),
            "\x1b[1m\x1b[4mOptions:\x1b[0m \x1b[1m\x1b[31merror:\x1b[0m"
            "\x1b[32mok\x1b[0m\x1b[33mbad\x1b[0m<V>");
  EXPECT_EQ(cli::plain_text(text), "Options: error:okbad<V>");
}

TEST(StyledText, PlainFormIsTheTextAsAppended) {
  // A declared text may hold an escape byte; only the spans are styles.
  const cli::Styles styles;
  cli::StyledText text;
  text.append("a\x1b[1mb").append(styles.literal, "c");
  EXPECT_EQ(text.plain(), "a\x1b[1mbc");
  EXPECT_EQ(text.ansi(), "a\x1b[1mb\x1b[1mc\x1b[0m");
  cli::StyledText inner;
  inner.append(styles.error, "e");
  text.append(inner).append("!");
  EXPECT_EQ(text.ansi(), "a\x1b[1mb\x1b[1mc\x1b[0m\x1b[1m\x1b[31me\x1b[0m!");
  // Nine scalars: a, the escape byte, "[", "1", "m", b, c, e and "!". Appending the inner text
  // adds no width for its styles.
  EXPECT_EQ(text.width(), 9u);  // the escape byte counts as a character
}

// The two unstyled trailing blanks go, but the blank inside the styled span "x " stays.
TEST(StyledText, TrimmingKeepsBlanksInsideStyledSpans) {
  const cli::Styles styles;
  cli::StyledText text;
  text.append(styles.literal, "x ").append("  ");
  text.trim_trailing_blanks();
  EXPECT_EQ(text.ansi(), "\x1b[1mx \x1b[0m");
  text.append(" \n");
  text.end_with_one_newline();
  EXPECT_EQ(text.ansi(), "\x1b[1mx \x1b[0m\n");
}

TEST(StyledText, PlainFormRemovesEveryEscapeSequence) {
  EXPECT_EQ(cli::strip_escape_sequences("a\x1b[1;31mb\x1b[0mc\x1b"
                                        "7d\x1b"),
            "abcd");
  // An escape sequence cut off at the end of the input is dropped entirely.
  EXPECT_EQ(cli::strip_escape_sequences("\x1b[12"), "");
}

TEST(StyledText, EndsWithExactlyOneNewline) {
  cli::StyledText text("body  \n\n  \n");
  text.end_with_one_newline();
  EXPECT_EQ(text.ansi(), "body\n");
  cli::StyledText empty;
  empty.end_with_one_newline();
  EXPECT_EQ(empty.ansi(), "\n");
}

TEST(DisplayWidth, CountsScalarValuesOutsideEscapes) {
  // "- boot:" is seven scalars, then three blanks and the three-byte dash as one scalar, giving
  // 11.
  EXPECT_EQ(cli::display_width("- boot:   \xE2\x80\x94"), 11u);
  EXPECT_EQ(cli::display_width("\x1b[1m--help\x1b[0m"), 6u);
}

}  // namespace
