// Running one case and classifying how it ended.
#pragma once

#include <optional>
#include <string>
#include "harness/check.hpp"

#include "harness/case.hpp"

namespace harness {

enum class Outcome { Passed, Failed, Ignored };

// How a failed case failed: a check stopped it, it escaped with another
// exception, or it ran past the time limit.
enum class FailureKind { Check, Exception, Timeout };

struct CaseResult {
  std::size_t index = 0;  // in the registry
  Outcome outcome = Outcome::Passed;
  FailureKind failure = FailureKind::Check;
  std::string message;                  // why it failed, or why it was ignored
  std::optional<SourceLocation> where;  // the failed check, when one stopped the case
  double seconds = 0;
};

// Runs the case's function on the calling thread. Never throws.
CaseResult execute(const CaseDescriptor& descriptor, std::size_t index);

}  // namespace harness
