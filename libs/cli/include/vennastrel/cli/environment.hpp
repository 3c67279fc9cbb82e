// The environment variables a parse reads for the arguments that name one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vennastrel::cli {

// Either the process's own environment, read when a variable is looked up,
// or a fixed set of variables, so that a test or a program that runs
// commands on behalf of others can give each parse the environment it means
// without changing the process's, which other threads may be reading.
class Environment {
 public:
  using Variables = std::vector<std::pair<std::string, std::string>>;

  // One for the whole process: a parse that names no environment pays nothing to make one.
  static const Environment& process();
  // The first pair of a name wins, as the first definition does in a process's environment.
  static Environment of(Variables variables) { return Environment(false, std::move(variables)); }

  // The variable's value, or nothing when it is not set.
  std::optional<std::string_view> get(std::string_view name) const;

  friend bool operator==(const Environment&, const Environment&) = default;

 private:
  Environment(bool process, Variables variables)
      : process_(process), variables_(std::move(variables)) {}

  bool process_;
  Variables variables_;
};

}  // namespace vennastrel::cli
