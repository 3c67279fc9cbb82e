#include "icu.hpp"

#include <dlfcn.h>

#include <cstdint>

// The text of a macro's expansion: ICU's headers rename every entry to carry
// the library's version (u_charType is u_charType_72), and the library is
// looked up under the same names the headers would have linked.
#define VENNASTREL_TEXT_OF(x) #x
#define VENNASTREL_EXPANSION_TEXT_OF(x) VENNASTREL_TEXT_OF(x)

namespace vennastrel::diagnostic::icu {
namespace {

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  void* address = dlsym(library, name);
  function = reinterpret_cast<Function>(address);
  return address != nullptr;
}

}  // namespace

const char* const kCommonLibrary =
    "libicuuc.so." VENNASTREL_EXPANSION_TEXT_OF(U_ICU_VERSION_MAJOR_NUM);

std::optional<Library> load(const char* file) {
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  Library found{};
  if (!find(library, VENNASTREL_EXPANSION_TEXT_OF(u_hasBinaryProperty),
            found.has_binary_property) ||
      !find(library, VENNASTREL_EXPANSION_TEXT_OF(u_charType), found.char_type) ||
      !find(library, VENNASTREL_EXPANSION_TEXT_OF(u_getIntPropertyValue),
            found.int_property_value)) {
    dlclose(library);
    return std::nullopt;
  }
  return found;
}

const std::optional<Library>& process_library() {
  static const std::optional<Library> library = load(kCommonLibrary);
  return library;
}

bool needs_escape(char32_t scalar, const std::optional<Library>& icu) {
  if (!icu) return true;
  const auto c = static_cast<UChar32>(scalar);
  // Grapheme extenders attach to what precedes them, and default-ignorable
  // characters (fillers, joiners, variation selectors) show as nothing: either
  // way, two different texts would look the same.
  if (icu->has_binary_property(c, UCHAR_GRAPHEME_EXTEND) ||
      icu->has_binary_property(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
    return true;
  }
  switch (icu->char_type(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return scalar != U' ';
    default:
      return false;
  }
}

}  // namespace vennastrel::diagnostic::icu
