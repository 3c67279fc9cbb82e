// The columns a text takes on a terminal.
#include "vennastrel/diagnostic/width.hpp"

#include <cstddef>
#include <string_view>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace diagnostic = vennastrel::diagnostic;

namespace {

struct WidthRow {
  std::string_view label;
  std::string_view text;
  std::size_t columns;
};

const WidthRow kWidths[] = {
    {"ASCII", "--help", 6},
    {"empty", "", 0},
    {"accented letter", "caf\xC3\xA9", 4},
    {"em dash", "\xE2\x80\x94", 1},
    {"CJK ideographs", "\xE7\x94\xBB\xE5\x83\x8F", 4},
    {"fullwidth letter", "\xEF\xBC\xA1", 2},
    {"hiragana and ASCII",
     "a\xE3\x81\x82"
     "b",
     4},
    {"combining accent", "e\xCC\x81", 1},
    {"zero width space",
     "a\xE2\x80\x8B"
     "b",
     2},
    {"emoji beyond the basic plane", "\xF0\x9F\x98\x80", 2},
    {"ill-formed byte", "a\xFF", 2},
};

}  // namespace

// Wide characters count two columns, attached and invisible ones none, the others one.
HARNESS_TABLE(column_width, counts_wide_two_attached_none_others_one, kWidths, row) {
  HARNESS_CHECK(diagnostic::column_width(row.text) == row.columns);
}
