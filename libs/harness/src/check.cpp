#include "vennastrel/harness/check.hpp"

namespace harness {

void fail(std::string message, SourceLocation where) {
  throw CheckFailure{std::move(message), where};
}

std::string mismatch_message(std::string_view actual_form, std::string_view expected_form) {
  std::string message = "assertion `left == right` failed\n  left: ";
  message.append(actual_form).append("\n right: ").append(expected_form);
  return message;
}

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  if (path.starts_with('/')) components.emplace_back("/");
  for (std::size_t start = 0; start <= path.size();) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto component = path.substr(start, end - start);
    const bool leading_dot = component == "." && start == 0;
    if (!component.empty() && (component != "." || leading_dot)) components.push_back(component);
    start = end + 1;
  }
  return components;
}

bool paths_equal(std::string_view a, std::string_view b) {
  return path_components(a) == path_components(b);
}

void check_path_eq(const std::filesystem::path& actual, const std::filesystem::path& expected,
                   SourceLocation where) {
  if (paths_equal(actual.native(), expected.native())) return;
  fail(mismatch_message(diagnostic::quote_path(actual), diagnostic::quote_path(expected)), where);
}

}  // namespace harness
