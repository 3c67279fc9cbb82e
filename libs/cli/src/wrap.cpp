// Text broken into lines of a width.
#include <algorithm>

#include "vennastrel/cli/styled_text.hpp"
#include "vennastrel/diagnostic/utf8.hpp"
#include "vennastrel/diagnostic/width.hpp"

namespace vennastrel::cli {

void StyledText::append_range(const StyledText& other, std::size_t begin, std::size_t end) {
  if (begin >= end) return;
  const std::size_t offset = plain_.size();
  plain_.append(other.plain_, begin, end - begin);
  for (const auto& span : other.spans_) {
    if (span.end <= begin) continue;
    if (span.begin >= end) break;
    const std::size_t from = std::max(span.begin, begin) - begin + offset;
    const std::size_t to = std::min(span.end, end) - begin + offset;
    if (!spans_.empty() && spans_.back().end == from && spans_.back().style == span.style) {
      spans_.back().end = to;
    } else {
      spans_.push_back({from, to, span.style});
    }
  }
}

StyledText& StyledText::append_wrapped(const StyledText& text, std::size_t column,
                                       std::size_t indent, std::size_t width) {
  const std::string_view source = text.plain_;
  std::size_t copied = 0;  // the source is appended or dropped up to here
  std::size_t at = column;
  bool line_has_word = false;
  const auto copy_to = [&](std::size_t end) {
    append_range(text, copied, end);
    copied = end;
  };
  const auto break_line = [&] {
    plain_.push_back('\n');
    plain_.append(indent, ' ');
    at = indent;
    line_has_word = false;
  };

  for (std::size_t i = 0; i < source.size();) {
    if (source[i] == '\n') {
      copy_to(i);
      copied = i + 1;
      // A line of the text's own that is empty stays empty: no blanks at its end.
      plain_.push_back('\n');
      if (i + 1 < source.size() && source[i + 1] != '\n') plain_.append(indent, ' ');
      at = indent;
      line_has_word = false;
      ++i;
      continue;
    }
    const std::size_t word = source.find_first_not_of(' ', i);
    if (word == std::string_view::npos) {
      copied = source.size();  // blanks at the end go
      break;
    }
    if (source[word] == '\n') {
      copied = word;  // and so do blanks at the end of a line
      i = word;
      continue;
    }
    const std::size_t gap = word - i;
    std::size_t end = source.find_first_of(" \n", word);
    if (end == std::string_view::npos) end = source.size();
    const std::size_t columns = diagnostic::column_width(source.substr(word, end - word));
    if (line_has_word && at + gap + columns > width) {
      copied = word;
      break_line();
    } else {
      copy_to(word);
      at += gap;
    }
    if (at + columns <= width) {
      copy_to(end);
      at += columns;
    } else {
      // Wider than what is left of a line of its own: split between characters.
      for (std::size_t offset = word; offset < end;) {
        const std::size_t start = offset;
        const auto piece = diagnostic::utf8::next(source, offset);
        const std::size_t piece_columns =
            piece.well_formed ? diagnostic::column_width(piece.scalar) : 1;
        if (line_has_word && at + piece_columns > width) {
          copy_to(start);
          break_line();
        }
        at += piece_columns;
        line_has_word = true;
      }
      copy_to(end);
    }
    line_has_word = true;
    i = end;
  }
  return *this;
}

}  // namespace vennastrel::cli
