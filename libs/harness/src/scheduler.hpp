// Runs the cases on a pool of worker threads, enforces the time limit and
// fail-fast, and hands each result to the reports as it finishes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "execute.hpp"
#include "isolate.hpp"
#include "record.hpp"
#include "report.hpp"
#include "vennastrel/harness/case.hpp"

namespace vennastrel::harness {

// What the workers, the signal watcher and the loop that watches the run
// share. Held by every worker, so that a case abandoned after its time limit
// or a signal can still finish safely after the run has returned.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  int signal = 0;     // the first SIGINT or SIGTERM received; 0: none
  bool done = false;  // the run's reports are written; a signal now ends the process at once
  bool stop_watching = false;   // the process goes on without the signal watcher
  RunRecord* record = nullptr;  // the run's record, once it has one
  int wake = -1;  // written when a signal stops the run, to wake the reports that wait
};

// The order the cases start in: the selection once for each repeat, each
// round shuffled on its own when a seed is given, so that memory stays that
// of one round however many repeats are asked for.
class RunOrder {
 public:
  RunOrder(std::vector<std::size_t> selection, std::size_t repeat,
           std::optional<std::uint64_t> seed);

  bool done() const { return taken_ == size_; }
  std::size_t current() const { return round_[position_]; }
  void advance();
  std::uint64_t remaining() const { return size_ - taken_; }

 private:
  void start_round();

  std::vector<std::size_t> selection_;
  std::vector<std::size_t> round_;
  std::optional<std::mt19937_64> engine_;
  std::uint64_t size_;
  std::uint64_t taken_ = 0;
  std::size_t position_ = 0;
};

struct ScheduleSettings {
  std::size_t threads = 1;                // at most at once
  std::optional<double> timeout_seconds;  // at most kMaxTimeoutSeconds
  bool fail_fast = false;
  bool run_ignored = false;                      // --ignored or --include-ignored
  std::optional<IsolationSettings> isolation;    // with --isolate: each case in a child
  std::function<void(const std::string&)> warn;  // a line for standard error
  RunRecord* record = nullptr;  // where the run records its cases as they go; never null
  bool signal_stacks = false;   // each worker gets a stack for the handlers of fatal signals
};

struct ScheduleResult {
  Summary summary;
  bool abandoned = false;  // some case still runs past its time limit or a signal
  std::string error;       // why the run stopped early on the harness's side; empty: it did not
};

ScheduleResult run_cases(std::span<const CaseDescriptor> cases, RunOrder& order,
                         const ScheduleSettings& settings, Reports& reports,
                         const std::shared_ptr<Shared>& shared);

}  // namespace vennastrel::harness
