/*
 * Holds a text as plain bytes plus a list of styled spans, each a byte range with a style. The
 * list grows only by appending at the end, so the spans stay in ascending order without overlaps.
 * ansi() relies on that order. It emits the unstyled gaps as they are and wraps each span in its
 * start codes and a reset. Width and trimming work on the plain bytes only. The free functions
 * strip terminal escape sequences from arbitrary text and measure what remains.
 */
#include "vennastrel/cli/styled_text.hpp"

#include <algorithm>

#include "vennastrel/diagnostic/width.hpp"

namespace vennastrel::cli {
namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kReset = "\x1b[0m";

// Bold is code 1 and underline code 4. A foreground keeps only its low three bits, so a value of 9
// becomes "\x1b[31m". A plain style adds nothing.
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
  // An escape byte at the very end is skipped alone.
  if (i + 1 >= text.size()) return 1;
  if (text[i + 1] != '[') return 2;
  std::size_t j = i + 2;
  while (j < text.size() && !(text[j] >= '@' && text[j] <= '~')) ++j;
  // A control sequence with no final byte runs to the end of the text.
  return (j < text.size() ? j + 1 : j) - i;
}

}  // namespace

StyledText& StyledText::append(const Style& style, std::string_view text) {
  // A plain style or empty text makes no span, so no empty or unstyled spans ever enter the list.
  if (style.is_plain() || text.empty()) return append(text);
  const std::size_t begin = plain_.size();
  plain_.append(text);
  // A styled text rarely has one span only: make room for a few at once.
  if (spans_.capacity() == 0) spans_.reserve(4);
  spans_.push_back({begin, plain_.size(), style});
  return *this;
}

StyledText& StyledText::append(const StyledText& other) {
  const std::size_t offset = plain_.size();
  plain_.append(other.plain_);
  for (const auto& span : other.spans_) {
    // Spans are shifted by the current length. With 5 bytes held, a span [0,3) of the other text
    // becomes [5,8).
    spans_.push_back({span.begin + offset, span.end + offset, span.style});
  }
  return *this;
}

void StyledText::trim_after(std::string_view blanks) {
  const auto last = plain_.find_last_not_of(blanks);
  std::size_t keep = last == std::string::npos ? 0 : last + 1;
  // Trimming never cuts into the last span. For "ab  " with a span over the two blanks, trimming "
  // " keeps all 4 bytes.
  if (!spans_.empty()) keep = std::max(keep, spans_.back().end);
  plain_.resize(keep);
}

void StyledText::end_with_one_newline() {
  // Blanks inside the last span stay before the added newline.
  trim_after(" \t\r\n");
  plain_.push_back('\n');
}

void StyledText::trim_trailing_blanks() {
  trim_after(" ");
}

std::string StyledText::ansi() const {
  if (spans_.empty()) return plain_;
  std::string out;
  // The reserve allows about 12 bytes per span for start codes and the reset.
  out.reserve(plain_.size() + spans_.size() * 12);
  std::size_t at = 0;
  for (const auto& span : spans_) {
    // The gap since the previous span is copied without styling.
    out.append(plain_, at, span.begin - at);
    append_start(out, span.style);
    out.append(plain_, span.begin, span.end - span.begin);
    out.append(kReset);
    at = span.end;
  }
  out.append(plain_, at);
  return out;
}

std::size_t StyledText::width() const {
  return diagnostic::column_width(plain_);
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
    // Example: "a\x1b[31mb" yields "ab".
    i = next + escape_length(text, next);
  }
  return out;
}

std::string plain_text(const StyledText& text) {
  return text.plain();
}

std::size_t display_width(std::string_view text) {
  if (text.find(kEscape) == std::string_view::npos) return diagnostic::column_width(text);
  return diagnostic::column_width(strip_escape_sequences(text));
}

}  // namespace vennastrel::cli
