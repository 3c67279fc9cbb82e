// ICU's character properties, from ICU's common library loaded the first time
// a character beyond ASCII needs one. Loading ICU's libraries costs a process
// more than a whole parse of its command line, and most texts never leave ASCII.
#pragma once

#include <unicode/uchar.h>

#include <optional>

namespace vennastrel::diagnostic::icu {

// The entries of ICU's common library that the checks use, typed as ICU's
// headers declare them.
struct Library {
  decltype(&::u_hasBinaryProperty) has_binary_property;
  decltype(&::u_charType) char_type;
  decltype(&::u_getIntPropertyValue) int_property_value;
};

// The file of the common library whose version the headers are, for example
// "libicuuc.so.72".
extern const char* const kCommonLibrary;

// Loads `file` and finds every entry under the names ICU's headers give them;
// nothing when the file or an entry is missing. The library stays loaded.
std::optional<Library> load(const char* file);

// The process's ICU: kCommonLibrary, loaded once by the first caller.
const std::optional<Library>& process_library();

// Whether `scalar`, beyond ASCII, must be shown as an escape: characters that
// attach to what precedes them or show as nothing, and those that are not
// visible characters of their own. Without ICU every one is: nothing is known
// of the character, and an escape keeps two texts apart all the same.
bool needs_escape(char32_t scalar, const std::optional<Library>& icu);

}  // namespace vennastrel::diagnostic::icu
