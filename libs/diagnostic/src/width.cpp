/*
 * Counts how many terminal columns a text takes. ASCII takes one column per byte without any ICU
 * look-up. Grapheme-extending and default-ignorable scalars take none, East Asian wide and
 * fullwidth scalars take two, and all others take one. When ICU cannot be loaded, every scalar
 * takes one column.
 */
#include "vennastrel/diagnostic/width.hpp"

#include "icu.hpp"
#include "vennastrel/diagnostic/utf8.hpp"

namespace vennastrel::diagnostic {

std::size_t column_width(char32_t scalar) {
  // Most text is ASCII, where every character takes one column: no ICU look-up for it.
  if (scalar < 0x80) return 1;
  const auto& icu = icu::process_library();
  // Without a loaded ICU there are no properties to consult, so each scalar is given one column.
  if (!icu) return 1;
  const auto c = static_cast<UChar32>(scalar);
  if (icu->has_binary_property(c, UCHAR_GRAPHEME_EXTEND) ||
      icu->has_binary_property(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
    return 0;
  }
  const auto east_asian = icu->int_property_value(c, UCHAR_EAST_ASIAN_WIDTH);
  return east_asian == U_EA_WIDE || east_asian == U_EA_FULLWIDTH ? 2 : 1;
}

std::size_t column_width(std::string_view text) {
  std::size_t columns = 0;
  utf8::for_each_run(
      text, [&](std::string_view ascii) { columns += ascii.size(); },
      [&](const utf8::Piece& piece) {
        // A piece that is not well-formed UTF-8 counts as a single column.
        columns += piece.well_formed ? column_width(piece.scalar) : 1;
        return true;
      });
  return columns;
}

}  // namespace vennastrel::diagnostic
