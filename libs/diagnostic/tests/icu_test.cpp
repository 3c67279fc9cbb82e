// The ICU that quoting loads on demand answers as ICU linked as usual does,
// and quoting stays sound without it.
#include "icu.hpp"

#include <unicode/uchar.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "vennastrel/harness/check.hpp"
#include "vennastrel/harness/registry.hpp"

namespace harness = vennastrel::harness;
namespace diagnostic = vennastrel::diagnostic;

namespace {

namespace on_demand = diagnostic::icu;

// Fails the calling test with the library's name when process_library yields nothing, so the tests
// below always have a library to query.
const on_demand::Library& loaded_library() {
  const auto& loaded = on_demand::process_library();
  HARNESS_ASSERT_MSG(loaded.has_value(),
                     std::string("could not load ") + on_demand::kCommonLibrary);
  return *loaded;
}

// Each row is a scalar beyond ASCII, with whether needs_escape should escape it when a loaded ICU
// is given.
struct EscapeRow {
  std::string_view label;
  char32_t scalar;
  bool with_icu;  // without ICU, every scalar beyond ASCII is escaped
};

constexpr EscapeRow kEscapes[] = {
    {"letter", U'\u00E9', false},
    {"symbol beyond the basic plane", U'\U0001F600', false},
    {"no-break space", U'\u00A0', true},
    {"combining accent (grapheme extend)", U'\u0301', true},
    {"variation selector (default ignorable)", U'\uFE0F', true},
    {"zero-width joiner (format)", U'\u200D', true},
    {"C1 control", U'\u0085', true},
    {"line separator", U'\u2028', true},
    {"private use", U'\uE000', true},
    {"unassigned", U'\u0378', true},
};

struct UnloadableRow {
  std::string_view label;
  // The file name is passed as is to load.
  const char* file;
};

// One name that does not exist and one real library that lacks ICU's entries; load must give
// nothing for either.
constexpr UnloadableRow kUnloadable[] = {
    {"missing library", "libvennastrel-no-such-library.so.0"},
    {"library without the entries", "libc.so.6"},
};

}  // namespace

HARNESS_TEST(icu, loaded_answers_are_icus_for_every_code_point) {
  const auto& loaded = loaded_library();
  int differences = 0;
  // Covers every code point through U+10FFFF, comparing the four queries the library answers with
  // ICU linked directly into the test.
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const bool same = loaded.char_type(c) == u_charType(c) &&
                      loaded.has_binary_property(c, UCHAR_GRAPHEME_EXTEND) ==
                          u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) &&
                      loaded.has_binary_property(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ==
                          u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
                      loaded.int_property_value(c, UCHAR_EAST_ASIAN_WIDTH) ==
                          u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    // Every difference is counted, but only the first five are reported, so the failure output
    // stays short.
    if (!same && ++differences <= 5) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      harness::add_failure(std::string("the loaded ICU answers otherwise for ") + code);
    }
  }
  HARNESS_CHECK(differences == 0);
}

HARNESS_TABLE(icu, escapes_by_properties_and_everything_without_icu, kEscapes, row) {
  // The loaded library is copied into an optional to pass to needs_escape. The nullopt call checks
  // that, without ICU, every row is escaped.
  const std::optional<on_demand::Library> loaded = loaded_library();
  HARNESS_CHECK(on_demand::needs_escape(row.scalar, loaded) == row.with_icu);
  HARNESS_CHECK(on_demand::needs_escape(row.scalar, std::nullopt));
}

HARNESS_TABLE(icu, loads_nothing_from, kUnloadable, row) {
  HARNESS_CHECK(!on_demand::load(row.file).has_value());
}

HARNESS_TEST(icu, loads_the_common_library) {
  HARNESS_CHECK(on_demand::load(on_demand::kCommonLibrary).has_value());
}
