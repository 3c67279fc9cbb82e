#include "vennastrel/diagnostic/utf8.hpp"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace vennastrel::diagnostic::utf8 {

Piece next(std::string_view bytes, std::size_t& offset) {
  // ICU's decoder stops an ill-formed sequence at its maximal subpart, the
  // same boundaries that WHATWG and Unicode's replacement practice use.
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::int64_t length = static_cast<std::int64_t>(bytes.size());
  std::int64_t i = static_cast<std::int64_t>(offset);
  UChar32 c = 0;
  U8_NEXT(data, i, length, c);
  const auto start = offset;
  offset = static_cast<std::size_t>(i);
  const auto covered = bytes.substr(start, offset - start);
  if (c < 0) return {U'\uFFFD', false, covered};
  return {static_cast<char32_t>(c), true, covered};
}

std::size_t ascii_run_end(std::string_view bytes, std::size_t offset) {
  // Eight bytes at a time: command lines are mostly ASCII.
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  while (offset + 8 <= bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    if (word & kHighBits) break;
    offset += 8;
  }
  while (offset < bytes.size() && static_cast<unsigned char>(bytes[offset]) < 0x80) ++offset;
  return offset;
}

bool is_valid(std::string_view bytes) {
  // Every text value goes through here; a loop of its own keeps it lean.
  for (std::size_t offset = ascii_run_end(bytes, 0); offset < bytes.size();
       offset = ascii_run_end(bytes, offset)) {
    if (!next(bytes, offset).well_formed) return false;
  }
  return true;
}

std::string to_valid_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for_each_run(
      bytes, [&](std::string_view run) { out.append(run); },
      [&](const Piece& piece) {
        if (piece.well_formed) {
          out.append(piece.bytes);
        } else {
          append(out, piece.scalar);
        }
        return true;
      });
  return out;
}

std::u32string decode_lossy(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for_each(bytes, [&](const Piece& piece) { out.push_back(piece.scalar); });
  return out;
}

std::size_t scalar_count(std::string_view bytes) {
  std::size_t count = 0;
  for_each_run(
      bytes, [&](std::string_view run) { count += run.size(); },
      [&](const Piece&) {
        ++count;
        return true;
      });
  return count;
}

void append(std::string& out, char32_t scalar) {
  char buffer[U8_MAX_LENGTH];
  std::int32_t length = 0;
  UBool error = false;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"  // inside ICU's macro
  U8_APPEND(reinterpret_cast<std::uint8_t*>(buffer), length, U8_MAX_LENGTH,
            static_cast<UChar32>(scalar), error);
#pragma GCC diagnostic pop
  if (error) {
    // Not a scalar value (a surrogate or beyond U+10FFFF): write the replacement.
    out.append("\xEF\xBF\xBD");
    return;
  }
  out.append(buffer, static_cast<std::size_t>(length));
}

}  // namespace vennastrel::diagnostic::utf8
