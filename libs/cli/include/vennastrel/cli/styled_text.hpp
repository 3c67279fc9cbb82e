// Text whose styled spans are marked with ANSI SGR escape sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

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

class StyledText {
 public:
  StyledText() = default;
  explicit StyledText(std::string_view unstyled) : text_(unstyled) {}

  // A plain style writes no escape sequences at all.
  StyledText& append(std::string_view unstyled) {
    text_.append(unstyled);
    return *this;
  }
  StyledText& append(const Style& style, std::string_view text);
  StyledText& append(const StyledText& other) { return append(std::string_view(other.text_)); }
  StyledText& append_spaces(std::size_t count) {
    text_.append(count, ' ');
    return *this;
  }

  // Removes trailing blanks and line breaks, then adds exactly one line break.
  void end_with_one_newline();

  void reserve(std::size_t bytes) { text_.reserve(bytes); }
  const std::string& ansi() const { return text_; }
  bool empty() const { return text_.empty(); }
  friend bool operator==(const StyledText&, const StyledText&) = default;

 private:
  std::string text_;
};

// The text with every escape sequence removed.
std::string plain_text(const StyledText& text);
std::string strip_escape_sequences(std::string_view text);

// Characters (scalar values) outside escape sequences, of a single-line text.
std::size_t display_width(std::string_view text);

}  // namespace cli
