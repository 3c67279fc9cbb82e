// Text with styled spans, written plain or with ANSI SGR escape sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vennastrel::cli {

// Effects first (bold, then underline), then the foreground colour (0 to 7).
struct Style {
  bool bold = false;
  bool underline = false;
  std::optional<std::uint8_t> foreground;

  bool is_plain() const { return !bold && !underline && !foreground; }
  friend bool operator==(const Style&, const Style&) = default;
};

namespace ansi {
inline constexpr std::uint8_t red = 1;
inline constexpr std::uint8_t green = 2;
inline constexpr std::uint8_t yellow = 3;
}  // namespace ansi

// The style of each role in rendered texts.
struct Styles {
  Style heading{.bold = true, .underline = true, .foreground = std::nullopt};
  Style usage{.bold = true, .underline = true, .foreground = std::nullopt};
  Style error{.bold = true, .underline = false, .foreground = ansi::red};
  Style literal{.bold = true, .underline = false, .foreground = std::nullopt};
  Style placeholder{};
  Style valid{.bold = false, .underline = false, .foreground = ansi::green};
  Style invalid{.bold = false, .underline = false, .foreground = ansi::yellow};
  Style context{};
  std::optional<Style> context_value;  // none: the context style applies

  const Style& context_value_style() const { return context_value ? *context_value : context; }
  friend bool operator==(const Styles&, const Styles&) = default;
};

// Text with styled spans. The plain text is kept as it is, with the spans
// beside it, so that the plain form costs nothing and declared texts are
// never mistaken for escape sequences; the ANSI form is written on request.
class StyledText {
 public:
  StyledText() = default;
  explicit StyledText(std::string_view unstyled) : plain_(unstyled) {}

  // A plain style writes no escape sequences at all.
  StyledText& append(std::string_view unstyled) {
    plain_.append(unstyled);
    return *this;
  }
  StyledText& append(const Style& style, std::string_view text);
  StyledText& append(const StyledText& other);
  StyledText& append_spaces(std::size_t count) {
    plain_.append(count, ' ');
    return *this;
  }
  // Appends `text`, whose first line starts at `column`, broken into lines at
  // its blanks so that none goes beyond `width` columns (display columns: a
  // wide character takes two). Each further line, after a break or a line
  // feed of the text's own, starts with `indent` blanks; the blanks at a break
  // are dropped. A word is split only when it is wider than a whole line,
  // between characters, and a line holds at least one character. Styled spans
  // keep their style on each line they reach.
  StyledText& append_wrapped(const StyledText& text, std::size_t column, std::size_t indent,
                             std::size_t width);

  // Removes trailing blanks and line breaks, then adds exactly one line break.
  // Blanks inside a styled span stay, as they are part of what it shows.
  void end_with_one_newline();
  // Removes trailing blanks that are outside every styled span.
  void trim_trailing_blanks();

  // Room for `bytes` of text and the spans such a text usually has.
  void reserve(std::size_t bytes) {
    plain_.reserve(bytes);
    spans_.reserve(bytes / 16);
  }
  // The text without styles.
  const std::string& plain() const { return plain_; }
  // The text with each styled span between its SGR start and a reset.
  std::string ansi() const;
  // The terminal columns of a single-line text (diagnostic::column_width).
  std::size_t width() const;
  bool empty() const { return plain_.empty(); }
  friend bool operator==(const StyledText&, const StyledText&) = default;

 private:
  struct Span {
    std::size_t begin;
    std::size_t end;
    Style style;
    friend bool operator==(const Span&, const Span&) = default;
  };
  void trim_after(std::string_view blanks);
  // The bytes [begin, end) of `other` with the parts of its spans there;
  // a span that continues one of this text's, in the same style, extends it.
  void append_range(const StyledText& other, std::size_t begin, std::size_t end);

  std::string plain_;
  std::vector<Span> spans_;
};

// The text without styles.
std::string plain_text(const StyledText& text);
// `text` with every escape sequence removed.
std::string strip_escape_sequences(std::string_view text);

// The terminal columns (diagnostic::column_width) of what a single-line text
// shows outside its escape sequences.
std::size_t display_width(std::string_view text);

}  // namespace vennastrel::cli
