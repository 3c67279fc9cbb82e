#include "vennastrel/cli/environment.hpp"

#include <cstdlib>

namespace vennastrel::cli {

const Environment& Environment::process() {
  static const Environment environment(true, {});
  return environment;
}

std::optional<std::string_view> Environment::get(std::string_view name) const {
  if (process_) {
    // getenv needs a terminated name; one with a NUL in it names no variable.
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string_view(value);
  }
  for (const auto& [key, value] : variables_) {
    if (key == name) return std::string_view(value);
  }
  return std::nullopt;
}

}  // namespace vennastrel::cli
