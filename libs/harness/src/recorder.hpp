// The failures the running case has recorded, found through the thread that runs it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vennastrel/harness/check.hpp"

namespace harness {

struct Failure {
  std::string message;
  std::optional<SourceLocation> where;
};

struct CaseRecorder {
  std::vector<Failure> failures;
};

// The recorder of the case that this thread runs; null on any other thread.
CaseRecorder*& current_recorder();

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

}  // namespace harness
