// Running one case and classifying how it ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "recorder.hpp"
#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/check.hpp"

namespace harness {

// Interrupted: still running when a signal ended the run.
enum class Outcome { Passed, Failed, Ignored, Interrupted };

// How a failed case failed: a check stopped it, it escaped with another
// exception, it ran past the time limit, or (run in a process of its own)
// its process ended before it returned.
enum class FailureKind { Check, Exception, Timeout, Crash };

struct CaseResult {
  std::size_t index = 0;  // in the registry
  Outcome outcome = Outcome::Passed;
  FailureKind failure = FailureKind::Check;
  std::string message;            // why it was ignored or interrupted
  std::vector<Failure> failures;  // a failed case's, in the order they happened
  double seconds = 0;
};

// Runs the case's function on the calling thread. Never throws.
CaseResult execute(const CaseDescriptor& descriptor, std::size_t index);

}  // namespace harness
