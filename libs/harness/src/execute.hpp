// Running one case and classifying how it ended.
#pragma once

#include <optional>
#include <string>
#include "harness/check.hpp"

#include "harness/case.hpp"

namespace harness {

enum class Outcome { Passed, Failed, Ignored };

struct CaseResult {
  std::size_t index = 0;  // in the registry
  Outcome outcome = Outcome::Passed;
  std::string message;                  // why it failed, or why it was ignored
  std::optional<SourceLocation> where;  // the failed check, when one stopped the case
  double seconds = 0;
};

// Runs the case's function on the calling thread. Never throws.
CaseResult execute(const CaseDescriptor& descriptor, std::size_t index);

}  // namespace harness
