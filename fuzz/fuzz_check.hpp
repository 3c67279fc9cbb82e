// Property checks for the fuzz targets: a broken property is a crash that
// libFuzzer records with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_REQUIRE(condition)                                                             \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

// An argument list from a fuzz input: its bytes split at NUL into elements,
// the first one the program path.
inline std::vector<std::string> elements_of(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> elements;
  for (std::size_t start = 0; start <= bytes.size();) {
    auto end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    elements.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return elements;
}
