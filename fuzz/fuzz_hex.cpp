// parse_hex_u32 against an oracle built on std::from_chars.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/tools/dat2krv_front.hpp"

namespace diagnostic = vennastrel::diagnostic;

namespace {

// value is set when parse_hex_u32 should succeed; otherwise reason holds the text its error
// message must end with.
struct Expected {
  std::optional<std::uint32_t> value;
  std::string reason;
};

Expected oracle(std::string_view text) {
  std::string_view digits = text;
  // Only one 0x or 0X prefix is removed, so "0x" alone leaves no digits and gets the empty-string
  // reason.
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
  }
  if (digits.empty()) return {std::nullopt, "cannot parse integer from empty string"};
  // A lone sign is an invalid digit rather than an empty string.
  if (digits == "+" || digits == "-") return {std::nullopt, "invalid digit found in string"};
  // A leading '+' is dropped, while '-' stays and makes from_chars read zero digits, so it is
  // reported as an invalid digit.
  if (digits[0] == '+') digits.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  const auto run = static_cast<std::size_t>(end - digits.data());
  // A run of hex digits that overflows does so before any character after it.
  if (ec == std::errc::result_out_of_range)
    return {std::nullopt, "number too large to fit in target type"};
  // A run shorter than the text means a non-hex character follows, as in "1g".
  if (run == 0 || run < digits.size()) return {std::nullopt, "invalid digit found in string"};
  return {value, ""};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto actual = dat2krv::parse_hex_u32(text);
  const auto expected = oracle(text);
  FUZZ_REQUIRE(actual.has_value() == expected.value.has_value());
  if (actual) {
    FUZZ_REQUIRE(*actual == *expected.value);
  } else {
    // The expected error quotes the whole input, prefix included, before the reason.
    FUZZ_REQUIRE(actual.error() ==
                 "invalid hex u32 " + diagnostic::quote(text) + ": " + expected.reason);
  }
  return 0;
}
