// Walking byte strings that are meant to be UTF-8 but may not be.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vennastrel::diagnostic::utf8 {

// One step through a byte string: either a well-formed scalar value or a
// maximal ill-formed subsequence (the unit that standard decoders replace
// with a single U+FFFD).
struct Piece {
  char32_t scalar;  // the decoded value; U+FFFD for an ill-formed piece
  bool well_formed;
  std::string_view bytes;  // the bytes this piece covers
};

// Splits `bytes` into pieces; `next` advances `offset` past the piece it returns.
// Precondition: offset < bytes.size().
Piece next(std::string_view bytes, std::size_t& offset);

template <typename Visit>
void for_each(std::string_view bytes, Visit&& visit) {
  for (std::size_t offset = 0; offset < bytes.size();) visit(next(bytes, offset));
}

// The end of the run of ASCII bytes that starts at `offset`.
std::size_t ascii_run_end(std::string_view bytes, std::size_t offset);

// Walks the bytes as maximal runs of ASCII, each handed whole to `ascii`, and
// the pieces between them, handed one by one to `visit` for as long as it
// returns true. Returns whether the walk reached the end. Most text is ASCII,
// and a run of it needs no decoding.
template <typename Ascii, typename Visit>
bool for_each_run(std::string_view bytes, Ascii&& ascii, Visit&& visit) {
  for (std::size_t offset = 0; offset < bytes.size();) {
    const std::size_t end = ascii_run_end(bytes, offset);
    if (end > offset) ascii(bytes.substr(offset, end - offset));
    offset = end;
    if (offset < bytes.size() && !visit(next(bytes, offset))) return false;
  }
  return true;
}

bool is_valid(std::string_view bytes);

// The text with every maximal ill-formed subsequence replaced by U+FFFD.
std::string to_valid_lossy(std::string_view bytes);

// Scalar values of the text, ill-formed pieces counted as U+FFFD.
std::u32string decode_lossy(std::string_view bytes);

// Number of scalar values, ill-formed pieces counting one each.
std::size_t scalar_count(std::string_view bytes);

void append(std::string& out, char32_t scalar);

}  // namespace vennastrel::diagnostic::utf8
