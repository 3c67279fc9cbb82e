// The quoted diagnostic form of texts and paths: valid UTF-8, no raw control
// character, and reversible by an unescaping that accepts nothing else.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "vennastrel/diagnostic/quote.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace diagnostic = vennastrel::diagnostic;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto quoted = diagnostic::quote(bytes);
  FUZZ_REQUIRE(quoted == diagnostic::quote_path(std::filesystem::path(std::string(bytes))));
  FUZZ_REQUIRE(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
  FUZZ_REQUIRE(diagnostic::utf8::is_valid(quoted));
  diagnostic::utf8::for_each(quoted, [](const diagnostic::utf8::Piece& piece) {
    const char32_t c = piece.scalar;
    FUZZ_REQUIRE(!(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029));
  });
  std::string back;
  FUZZ_REQUIRE(diagnostic::unescape(std::string_view(quoted).substr(1, quoted.size() - 2), back));
  FUZZ_REQUIRE(back == bytes);

  // Read as the content of a quoted form, the input unescapes only when it is
  // exactly what escaping writes for the bytes it stands for.
  std::string unescaped;
  if (diagnostic::unescape(bytes, unescaped)) {
    FUZZ_REQUIRE(diagnostic::quote(unescaped) == "\"" + std::string(bytes) + "\"");
  }
  return 0;
}
