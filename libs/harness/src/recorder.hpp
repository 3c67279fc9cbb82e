// The failures the running case has recorded, found through the thread that runs it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vennastrel/harness/check.hpp"

namespace vennastrel::harness {

struct Failure {
  std::string message;
  std::optional<SourceLocation> where;
};

class SubcaseTracker;

struct CaseRecorder {
  std::vector<Failure> failures;
  std::vector<Failure> warnings;
  // The paths through the case's subcases, made when the first is met.
  std::unique_ptr<SubcaseTracker> subcases;
  CaseRecorder();
  ~CaseRecorder();
};

// Thrown by skip(): the case ends, reported as skipped with the reason.
struct SkipCase {
  std::string reason;
};

// The message with what the thread has in scope for it: the messages and
// captured values of INFO and CAPTURE, and the path of subcases.
std::string with_context(std::string message);

// The recorder of the case that this thread runs; null on any other thread.
CaseRecorder*& current_recorder();

// Sees every failure as it happens; `stray` when it happened on a thread
// that runs no case. A child of --isolate sets one, before its case runs, so
// that its result keeps each failure even if the process dies afterwards,
// and counts a failure on any of its threads as its case's. Null: none.
using FailureObserver = void (*)(const Failure& failure, bool stray);
FailureObserver failure_observer();
void set_failure_observer(FailureObserver observer);

// A failed check on a thread that runs no case: shown at once on standard
// error with its place, and counted, so that the run fails however long
// after its case the thread went on. Once the process's run is over, such a
// failure ends the process at once with kFailureStatus.
void record_stray_failure(Failure failure);
std::size_t stray_failure_count();
// "FILE:LINE:COLUMN" of a few stray failures from the `first` on.
std::vector<std::string> stray_failure_places(std::size_t first);
void end_of_run_for_stray_failures();

// Sees a fatal check that no one caught on a thread of its own (std::thread
// ends the process through std::terminate): shown and counted as a stray
// failure before the process ends as it would have. Made once per process.
void watch_uncaught_check_failures();

// Makes `recorder` the current one for as long as it lives.
class RecordingScope {
 public:
  explicit RecordingScope(CaseRecorder& recorder) : previous_(current_recorder()) {
    current_recorder() = &recorder;
  }
  ~RecordingScope() { current_recorder() = previous_; }
  RecordingScope(const RecordingScope&) = delete;
  RecordingScope& operator=(const RecordingScope&) = delete;

 private:
  CaseRecorder* previous_;
};

}  // namespace vennastrel::harness
