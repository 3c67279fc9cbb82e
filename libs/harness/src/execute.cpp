/*
 * Runs one case's function on the calling thread and turns how it ended into a CaseResult. call
 * catches whatever the function throws, collects check failures, skips and other exceptions in an
 * Ending, and calls the function again while its subcases have paths left. judge_into then applies
 * the case's failure expectation. call_case and judge expose the two steps apart, while execute
 * does both, timing only the call.
 */
#include "execute.hpp"

#include <chrono>
#include <exception>
#include <typeinfo>

#include "subcase.hpp"
#include "vennastrel/harness/check.hpp"

namespace vennastrel::harness {
namespace {

bool any_contains(const std::vector<Failure>& failures, std::string_view text) {
  for (const auto& failure : failures) {
    if (failure.message.find(text) != std::string::npos) return true;
  }
  return false;
}

// The failure that ended the function, shown to the observer as the checks
// show theirs.
void observed(std::vector<Failure>& failures, Failure failure) {
  // The second argument false marks the failure as the case thread's own, which the isolated
  // child's journal records as kFailure rather than as a stray.
  if (const auto observer = failure_observer()) observer(failure, false);
  failures.push_back(std::move(failure));
}

// The work of call_case and judge, which a case run on a thread does inline.
[[gnu::always_inline]] inline Ending call(const CaseDescriptor& descriptor) {
  Ending ending;
  // A descriptor with neither function fails as an Exception without running anything.
  if (!descriptor.function && !descriptor.function_with_data) {
    ending.failures.push_back({"the case has no function to run", std::nullopt});
    ending.kind = FailureKind::Exception;
    return ending;
  }
  CaseRecorder recorder;
  {
    const RecordingScope scope(recorder);
    // Once for each path through the case's subcases; once, for a case of none.
    for (bool again = true; again;) {
      try {
        if (descriptor.function_with_data) {
          descriptor.function_with_data(descriptor.data);
        } else {
          descriptor.function();
        }
      } catch (const CheckFailure& failure) {
        observed(recorder.failures, {failure.message, failure.where});
      } catch (const SkipCase& skip) {
        ending.skipped = true;
        ending.skip_reason = skip.reason;
      } catch (const std::exception& exception) {
        // By its dynamic type, as "std::out_of_range: ...": a message alone
        // often does not say which of the calls below the case threw it.
        observed(recorder.failures,
                 {"the case ended with an exception: " + detail::type_name(typeid(exception)) +
                      ": " + exception.what() +
                      (recorder.subcases ? subcase_context(*recorder.subcases) : std::string()),
                  std::nullopt});
        // ending.kind is never reset, so once any pass through the subcases ends with an
        // exception, the case counts as an Exception failure even if later passes fail only
        // checks.
        ending.kind = FailureKind::Exception;
      } catch (...) {
        observed(recorder.failures,
                 {"the case ended with an exception: " + detail::describe_current_exception() +
                      (recorder.subcases ? subcase_context(*recorder.subcases) : std::string()),
                  std::nullopt});
        ending.kind = FailureKind::Exception;
      }
      auto* subcases = recorder.subcases.get();
      // Another pass needs subcases, no skip, subcases not yet finished and progress in this pass;
      // a skip ends the loop at once.
      again = subcases && !ending.skipped && !subcases->finished() && subcases->progressed();
      if (again) subcases->start_run();
    }
  }
  // Failures accumulate over every pass in one recorder, so a case whose two subcase paths each
  // fail reports both.
  ending.failures = std::move(recorder.failures);
  ending.warnings = std::move(recorder.warnings);
  return ending;
}

[[gnu::always_inline]] inline void judge_into(CaseResult& result, const CaseDescriptor& descriptor,
                                              Ending& ending) {
  result.warnings = std::move(ending.warnings);
  // A skip wins only when nothing failed; a case that failed and then called skip() is judged as
  // failed.
  if (ending.skipped && !ending.failed()) {
    result.outcome = Outcome::Skipped;
    result.message = std::move(ending.skip_reason);
    return;
  }
  // Without an expectation, a case with no failures keeps the default Passed outcome and its
  // warnings.
  if (descriptor.expect_failure == ExpectFailure::No) {
    if (ending.failed()) {
      result.outcome = Outcome::Failed;
      result.failure = ending.kind;
      result.failures = std::move(ending.failures);
    }
    return;
  }
  const auto& expected = descriptor.expected_message;
  // An expected failure passes when the case failed and either no message was named or one failure
  // contains it: with expected "overflow" and a failure "integer overflow in add", the result
  // stays Passed and its failures are dropped.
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
}

}  // namespace

Ending call_case(const CaseDescriptor& descriptor) {
  return call(descriptor);
}

CaseResult judge(const CaseDescriptor& descriptor, std::size_t index, Ending ending) {
  CaseResult result;
  result.index = index;
  judge_into(result, descriptor, ending);
  return result;
}

CaseResult execute(const CaseDescriptor& descriptor, std::size_t index) {
  CaseResult result;
  result.index = index;
  if (descriptor.compile_fail) {
    result.outcome = Outcome::Ignored;
    result.message = "compile-fail cases are checked by the build";
    return result;
  }
  // A compile-only case returns the default result, Passed in zero seconds, without calling its
  // function.
  if (descriptor.compile_only) return result;

  const auto start = std::chrono::steady_clock::now();
  Ending ending = call(descriptor);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  judge_into(result, descriptor, ending);
  return result;
}

}  // namespace vennastrel::harness
