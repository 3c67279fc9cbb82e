#include "vennastrel/cli/styled_text.hpp"

#include "vennastrel/diagnostic/utf8.hpp"

namespace cli {
namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kReset = "\x1b[0m";

void append_start(std::string& out, const Style& style) {
  if (style.bold) out.append("\x1b[1m");
  if (style.underline) out.append("\x1b[4m");
  if (style.foreground) {
    out.append("\x1b[3");
    out.push_back(static_cast<char>('0' + (*style.foreground & 7)));
    out.push_back('m');
  }
}

// Length of the escape sequence starting at `i` (an ESC byte): a control
// sequence runs to its final byte in @..~; any other escape is two bytes.
std::size_t escape_length(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return 1;
  if (text[i + 1] != '[') return 2;
  std::size_t j = i + 2;
  while (j < text.size() && !(text[j] >= '@' && text[j] <= '~')) ++j;
  return (j < text.size() ? j + 1 : j) - i;
}

}  // namespace

StyledText& StyledText::append(const Style& style, std::string_view text) {
  if (style.is_plain() || text.empty()) return append(text);
  append_start(text_, style);
  text_.append(text);
  text_.append(kReset);
  return *this;
}

void StyledText::end_with_one_newline() {
  const auto last = text_.find_last_not_of(" \t\r\n");
  text_.resize(last == std::string::npos ? 0 : last + 1);
  text_.push_back('\n');
}

std::string strip_escape_sequences(std::string_view text) {
  if (text.find(kEscape) == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto next = text.find(kEscape, i);
    if (next == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, next - i));
    i = next + escape_length(text, next);
  }
  return out;
}

std::string plain_text(const StyledText& text) {
  return strip_escape_sequences(text.ansi());
}

std::size_t display_width(std::string_view text) {
  if (text.find(kEscape) == std::string_view::npos) return diagnostic::utf8::scalar_count(text);
  return diagnostic::utf8::scalar_count(strip_escape_sequences(text));
}

}  // namespace cli
