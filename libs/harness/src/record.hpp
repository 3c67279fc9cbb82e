// What a run records as it goes, so that its reports can be finished by
// whoever outlives it: the run itself, or the supervising process when the
// process that runs the cases ends inside one (exit, _exit, a crash).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vennastrel::harness {

// Lock-free atomics are address-free: the record may live in a mapping that
// two processes share.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

// The case that one worker runs.
struct CaseSlot {
  std::atomic<std::int64_t> index{-1};   // in the registry; -1: none, or it is reported
  std::atomic<std::int64_t> started{0};  // steady-clock ticks
};

// What one report needs to be finished.
struct ReportState {
  std::atomic<int> error{0};               // the errno of its first failed write; 0: none
  std::atomic<bool> finished{false};       // its end is written
  std::atomic<std::uint64_t> points{0};    // events of its own count (TAP points, terse characters)
  std::atomic<std::uint64_t> failures{0};  // JUnit: failed checks
  std::atomic<std::uint64_t> errors{0};    // JUnit: every other failure
};

// The report on standard output and one a format's file, with room for
// formats to come: report.cpp checks that the formats fit.
inline constexpr std::size_t kMaxReports = 8;

struct RunRecord {
  // The cases counted so far, as the summary counts them.
  std::atomic<std::uint64_t> passed{0};
  std::atomic<std::uint64_t> failed{0};
  std::atomic<std::uint64_t> ignored{0};
  std::atomic<std::uint64_t> interrupted{0};
  std::atomic<std::uint64_t> skipped{0};
  std::atomic<std::int64_t> started{0};  // the run's start, steady-clock ticks
  std::atomic<int> signal{0};            // the SIGINT or SIGTERM that stops the run; 0: none
  // Which case's thread ended the process, when one did so in a way the
  // process could see: a fault, a signal it raised, or exit().
  std::atomic<std::int64_t> ending_case{-1};
  std::atomic<int> ending_signal{0};  // the signal of that ending; 0: exit()
  // The run is over: `status` is what the process means to end with.
  std::atomic<bool> over{false};
  std::atomic<int> status{0};
  ReportState reports[kMaxReports];
  // One for each worker that may run a case at once, just after the record.
  CaseSlot* slots = nullptr;
  std::size_t slot_count = 0;
};

// A record and its slots, in memory of this process alone or, for a
// supervised run, in a mapping that a fork shares with its parent.
class RunMemory {
 public:
  // Nothing when a shared mapping cannot be made.
  static std::unique_ptr<RunMemory> make(std::size_t slots, bool shared);
  ~RunMemory();
  RunMemory(const RunMemory&) = delete;
  RunMemory& operator=(const RunMemory&) = delete;

  RunRecord& record() { return *record_; }
  bool shared() const { return shared_; }

 private:
  RunMemory(RunRecord* record, std::size_t bytes, bool shared)
      : record_(record), bytes_(bytes), shared_(shared) {}
  RunRecord* record_;
  std::size_t bytes_;
  bool shared_;
};

}  // namespace vennastrel::harness
