// Running one case and classifying how it ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "recorder.hpp"
#include "vennastrel/harness/case.hpp"
#include "vennastrel/harness/check.hpp"

namespace vennastrel::harness {

// Interrupted: still running when a signal ended the run. Skipped: the case
// called skip() before any failure.
enum class Outcome { Passed, Failed, Ignored, Interrupted, Skipped };

// How a failed case failed: a check stopped it, it escaped with another
// exception, it ran past the time limit, or (run in a process of its own)
// its process ended before it returned.
enum class FailureKind { Check, Exception, Timeout, Crash };

struct CaseResult {
  std::size_t index = 0;  // in the registry
  Outcome outcome = Outcome::Passed;
  FailureKind failure = FailureKind::Check;
  std::string message;            // why it was ignored, interrupted or skipped
  std::vector<Failure> failures;  // a failed case's, in the order they happened
  std::vector<Failure> warnings;  // of its non-failing checks, passed or failed
  double seconds = 0;
};

// How the case's function ended, before its expectation is applied: every
// failure it recorded, then the one that stopped it, if any.
struct Ending {
  std::vector<Failure> failures;
  std::vector<Failure> warnings;
  FailureKind kind = FailureKind::Check;
  bool skipped = false;  // by skip(), with the reason
  std::string skip_reason;
  bool failed() const { return !failures.empty(); }
};

// Calls the case's function on the calling thread. Never throws.
Ending call_case(const CaseDescriptor& descriptor);

// The result of a case that ended so, by its expectation: a case expected
// to fail passes by failing, with a message that contains the expected one
// if it names one.
CaseResult judge(const CaseDescriptor& descriptor, std::size_t index, Ending ending);

// Runs the case on the calling thread and judges it. Never throws.
CaseResult execute(const CaseDescriptor& descriptor, std::size_t index);

}  // namespace vennastrel::harness
