#include "execute.hpp"

#include <chrono>
#include <exception>

#include "vennastrel/harness/check.hpp"

namespace harness {
namespace {

// How the function ended, before the case's expectation is applied.
struct Ending {
  bool failed = false;
  std::string message;
  std::optional<SourceLocation> where;
  FailureKind kind = FailureKind::Check;
};

Ending call(void (*function)()) {
  if (!function)
    return {true, "the case has no function to run", std::nullopt, FailureKind::Exception};
  try {
    function();
    return {};
  } catch (const CheckFailure& failure) {
    return {true, failure.message, failure.where};
  } catch (const std::exception& exception) {
    return {true, std::string("the case ended with an exception: ") + exception.what(),
            std::nullopt, FailureKind::Exception};
  } catch (...) {
    return {true, "the case ended with an exception of unknown type", std::nullopt,
            FailureKind::Exception};
  }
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
  Ending ending = call(descriptor.function);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (descriptor.expect_failure == ExpectFailure::No) {
    if (ending.failed) {
      result.outcome = Outcome::Failed;
      result.failure = ending.kind;
      result.message = std::move(ending.message);
      result.where = ending.where;
    }
    return result;
  }
  const auto& expected = descriptor.expected_message;
  if (!ending.failed) {
    result.outcome = Outcome::Failed;
    result.message =
        expected.empty()
            ? "the case returned, but was expected to fail"
            : "the case returned, but was expected to fail with a message containing " +
                  diagnostic::quote(expected);
  } else if (!expected.empty() && ending.message.find(expected) == std::string::npos) {
    result.outcome = Outcome::Failed;
    result.message =
        "the case failed, but not with the expected message\n  expected it to contain: " +
        diagnostic::quote(expected) + "\n  message: " + diagnostic::quote(ending.message);
    result.where = ending.where;
  }
  return result;
}

}  // namespace harness
