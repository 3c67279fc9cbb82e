#include "execute.hpp"

#include <chrono>
#include <exception>

#include "vennastrel/harness/check.hpp"

namespace harness {
namespace {

// How the function ended, before the case's expectation is applied: every
// failure it recorded, then the one that stopped it, if any.
struct Ending {
  std::vector<Failure> failures;
  FailureKind kind = FailureKind::Check;
  bool failed() const { return !failures.empty(); }
};

Ending call(const CaseDescriptor& descriptor) {
  Ending ending;
  if (!descriptor.function && !descriptor.function_with_data) {
    ending.failures.push_back({"the case has no function to run", std::nullopt});
    ending.kind = FailureKind::Exception;
    return ending;
  }
  CaseRecorder recorder;
  {
    const RecordingScope scope(recorder);
    try {
      if (descriptor.function_with_data) {
        descriptor.function_with_data(descriptor.data);
      } else {
        descriptor.function();
      }
    } catch (const CheckFailure& failure) {
      recorder.failures.push_back({failure.message, failure.where});
    } catch (const std::exception& exception) {
      recorder.failures.push_back(
          {std::string("the case ended with an exception: ") + exception.what(), std::nullopt});
      ending.kind = FailureKind::Exception;
    } catch (...) {
      recorder.failures.push_back(
          {"the case ended with an exception of unknown type", std::nullopt});
      ending.kind = FailureKind::Exception;
    }
  }
  ending.failures = std::move(recorder.failures);
  return ending;
}

bool any_contains(const std::vector<Failure>& failures, std::string_view text) {
  for (const auto& failure : failures) {
    if (failure.message.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

CaseResult execute(const CaseDescriptor& descriptor, std::size_t index) {
  CaseResult result;
  result.index = index;
  if (descriptor.compile_fail) {
    result.outcome = Outcome::Ignored;
    result.message = "compile-fail cases are checked by the build";
    return result;
  }
  if (descriptor.compile_only) return result;

  const auto start = std::chrono::steady_clock::now();
  Ending ending = call(descriptor);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (descriptor.expect_failure == ExpectFailure::No) {
    if (ending.failed()) {
      result.outcome = Outcome::Failed;
      result.failure = ending.kind;
      result.failures = std::move(ending.failures);
    }
    return result;
  }
  const auto& expected = descriptor.expected_message;
  if (!ending.failed()) {
    result.outcome = Outcome::Failed;
    result.failures.push_back(
        {expected.empty()
             ? "the case returned, but was expected to fail"
             : "the case returned, but was expected to fail with a message containing " +
                   diagnostic::quote(expected),
         std::nullopt});
  } else if (!expected.empty() && !any_contains(ending.failures, expected)) {
    result.outcome = Outcome::Failed;
    for (auto& failure : ending.failures) {
      failure.message =
          "the case failed, but not with the expected message\n  expected it to contain: " +
          diagnostic::quote(expected) + "\n  message: " + diagnostic::quote(failure.message);
    }
    result.failures = std::move(ending.failures);
  }
  return result;
}

}  // namespace harness
