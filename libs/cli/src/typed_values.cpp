/*
 * Turns a std::type_info into a name a reader recognises, then uses it in the message written just
 * before aborting when an argument's stored value is read as another type. Names are demangled
 * through the Itanium C++ ABI. The result is then rewritten step by step: inline ABI namespaces
 * are dropped, default template arguments for traits, allocators and comparators are erased,
 * spaces before closing brackets are closed up, and the common string types get their usual
 * aliases.
 */
#include "vennastrel/cli/detail/typed_values.hpp"

#include <cxxabi.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

namespace vennastrel::cli {
namespace {

// Removes every template argument that starts with `start` (such as
// ", std::allocator<"), up to its matching closing bracket.
void erase_arguments(std::string& text, std::string_view start) {
  // After an erase, the search starts again at the same place, so adjacent or nested matches are
  // also removed. Depth starts at 1 because each start text ends in '<'. Without a matching '>',
  // everything to the end is erased.
  for (auto at = text.find(start); at != std::string::npos; at = text.find(start, at)) {
    auto end = at + start.size();
    for (int depth = 1; end < text.size() && depth > 0; ++end) {
      if (text[end] == '<') ++depth;
      if (text[end] == '>') --depth;
    }
    text.erase(at, end - at);
  }
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not scanned again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string detail::readable_type_name(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  // If demangling fails, the mangled name is returned unchanged. The buffer comes from malloc,
  // which is why it is released with std::free.
  if (status != 0 || !demangled) return type.name();
  std::string name(demangled.get());
  // The standard library's ABI namespaces and default arguments say nothing
  // to the reader of a message; the names as written in code do.
  replace_all(name, "::__cxx11::", "::");
  replace_all(name, "std::__1::", "std::");
  erase_arguments(name, ", std::char_traits<");
  erase_arguments(name, ", std::allocator<");
  erase_arguments(name, ", std::less<");
  // Example: "std::vector<int, std::allocator<int> >" loses ", std::allocator<int>" and becomes
  // "std::vector<int >", then "std::vector<int>".
  replace_all(name, " >", ">");
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> aliases{{
      {"std::basic_string<char>", "std::string"},
      {"std::basic_string<wchar_t>", "std::wstring"},
      {"std::basic_string_view<char>", "std::string_view"},
      {"std::basic_string_view<wchar_t>", "std::wstring_view"},
  }};
  // The aliases run last, so they see the names already stripped of their defaults.
  for (const auto& [from, to] : aliases) replace_all(name, from, to);
  return name;
}

void detail::abort_on_type_mismatch(std::string_view id, std::string_view use,
                                    const std::type_info& requested, const std::type_info& stored) {
  std::string message = "Mismatch between definition and ";
  message.append(use).append(" of `").append(id).append("`. Could not downcast to ");
  message.append(detail::readable_type_name(requested)).append(", need to downcast to ");
  message.append(detail::readable_type_name(stored)).append("\n");
  std::fputs(message.c_str(), stderr);
  // Control never returns, and the message is written before the abort.
  std::abort();
}

}  // namespace vennastrel::cli
