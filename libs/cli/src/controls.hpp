// The characters of declared texts that a terminal acts on rather than shows.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace vennastrel::cli::detail {

// Whether the text holds a C0 control character other than the line feed,
// DEL, or a C1 control (U+0080 to U+009F): ESC and CSI begin the escape
// sequences that colour, move the cursor or retitle the window, CR and BS
// overwrite what was shown.
bool holds_control(std::string_view text);

// A first look at many texts for the same, whose common answer, none, costs
// about one instruction a byte and one test at the end, however many texts
// were added. The answer "maybe" leaves holds_control to tell: the lead byte
// of a C1 control also leads Latin-1 signs such as the degree sign.
class ControlScan {
 public:
  void add(std::string_view text);
  bool may_hold() const;

 private:
  static constexpr unsigned kLanes = 16;
  // For each of 16 byte positions, whether a byte there may begin a control.
  unsigned char lanes_[kLanes] = {};
};

// The lead byte of U+0080 to U+00BF in UTF-8.
inline constexpr unsigned char kC1Lead = 0xC2;

// Inline, so that a scan of many texts sets up its vector constants once.
[[gnu::always_inline]] inline void ControlScan::add(std::string_view text) {
  if (text.empty()) return;
  // A fixed count of independent tests, which the compilers turn into a few
  // vector instructions for all 16 bytes. The lanes are the function's own
  // until the end: the text's bytes might otherwise be them, as far as the
  // compiler knows, and it would test one byte at a time.
  unsigned char lanes[kLanes];
  std::memcpy(lanes, lanes_, kLanes);
  const auto take = [&lanes](const unsigned char* bytes) {
    for (unsigned i = 0; i < kLanes; ++i) {
      const unsigned char c = bytes[i];
      // Below 0x20 but the line feed: (c ^ LF) - 1 wraps the line feed to 0xFF.
      const auto c0 = static_cast<unsigned char>((c ^ '\n') - 1);
      lanes[i] |= static_cast<unsigned char>(-static_cast<unsigned char>(c0 < 0x1F)) |
                  static_cast<unsigned char>(-static_cast<unsigned char>(c == 0x7F)) |
                  static_cast<unsigned char>(-static_cast<unsigned char>(c == kC1Lead));
    }
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  if (text.size() < kLanes) {
    // Blanks after the text test as nothing.
    unsigned char padded[kLanes];
    std::memset(padded, ' ', kLanes);
    std::memcpy(padded, bytes, text.size());
    take(padded);
  } else {
    for (std::size_t at = 0; at + kLanes <= text.size(); at += kLanes) take(bytes + at);
    // The last 16 bytes, which may overlap the ones already tested.
    take(bytes + text.size() - kLanes);
  }
  std::memcpy(lanes_, lanes, kLanes);
}

inline bool ControlScan::may_hold() const {
  unsigned char any = 0;
  for (const unsigned char lane : lanes_) any |= lane;
  return any != 0;
}

// The text with each such character escaped as diagnostic::escaped writes
// it (\t, \u{1b}); line feeds and everything else stay as they are.
std::string escape_controls(std::string_view text);

// The first such character, escaped; empty when there is none.
std::string first_control(std::string_view text);

}  // namespace vennastrel::cli::detail
