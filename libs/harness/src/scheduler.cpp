#include "scheduler.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <system_error>

#include "ending.hpp"
#include "registered.hpp"

namespace vennastrel::harness {
namespace {

using Clock = std::chrono::steady_clock;

// One worker of the pool: the case it runs, if any. A worker whose case ran
// past its time limit is abandoned: it may finish the case, but reports
// nothing and takes no other.
struct WorkerState {
  std::optional<std::size_t> index;  // the case it runs
  Clock::time_point started;
  bool abandoned = false;
  std::atomic<pid_t> child{0};  // with --isolate: the case's process
  CaseSlot* slot = nullptr;     // where the run's record says which case it runs
};

std::int64_t ticks(Clock::time_point time) {
  return static_cast<std::int64_t>(time.time_since_epoch().count());
}

// What the workers and the watching loop share, under Shared::mutex. The
// references to the run's order, reports and settings are used only while
// the run is open: a worker left running after it closed touches none.
struct Pool {
  std::span<const CaseDescriptor> cases;
  RunOrder* order;
  Reports* reports;
  const ScheduleSettings* settings;
  bool open = true;
  std::size_t idle_exits = 0;  // workers that ended, having nothing more to run
  ScheduleResult result;
  bool stopping() const {
    return !result.error.empty() || (settings->fail_fast && result.summary.failed > 0) ||
           reports->all_failed();
  }
};

// Counts the result in the summary and in the record, then reports it. The
// record knows it as counted before the reports have it: a process that
// ends in between loses the case's line rather than report it twice.
void count(Pool& pool, const CaseResult& result) {
  auto& summary = pool.result.summary;
  auto& record = *pool.settings->record;
  const auto counted = [](std::size_t& total, std::atomic<std::uint64_t>& recorded) {
    recorded.store(++total, std::memory_order_relaxed);
  };
  switch (result.outcome) {
    case Outcome::Passed:
      counted(summary.passed, record.passed);
      break;
    case Outcome::Failed:
      counted(summary.failed, record.failed);
      break;
    case Outcome::Ignored:
      counted(summary.ignored, record.ignored);
      break;
    case Outcome::Interrupted:
      counted(summary.interrupted, record.interrupted);
      break;
    case Outcome::Skipped:
      counted(summary.skipped, record.skipped);
      break;
  }
  pool.reports->case_finished(result);
}

// The worker's case is counted, or about to be: the record no longer has it running.
void release(WorkerState& state) {
  state.slot->index.store(-1, std::memory_order_relaxed);
}

// Takes cases from the run order until there are none, the run stops, or
// the worker is abandoned. Reports are written under the lock, so that they
// see one event at a time; a case itself runs without it.
void work(const std::shared_ptr<Shared>& shared, const std::shared_ptr<Pool>& pool,
          const std::shared_ptr<WorkerState>& self) {
  const std::optional<SignalStack> stack =
      pool->settings->signal_stacks ? std::make_optional<SignalStack>() : std::nullopt;
  std::unique_lock lock(shared->mutex);
  while (pool->open && !self->abandoned && !pool->stopping() && !pool->order->done() &&
         shared->signal == 0) {
    const std::size_t index = pool->order->current();
    pool->order->advance();
    // A copy: an abandoned case may outlive the registry span of the run.
    const CaseDescriptor descriptor = pool->cases[index];
    if (descriptor.ignored && !pool->settings->run_ignored) {
      CaseResult ignored;
      ignored.index = index;
      ignored.outcome = Outcome::Ignored;
      ignored.message = std::string(descriptor.ignore_reason);
      count(*pool, ignored);
      continue;
    }
    self->index = index;
    self->started = Clock::now();
    self->slot->started.store(ticks(self->started), std::memory_order_relaxed);
    self->slot->index.store(static_cast<std::int64_t>(index), std::memory_order_relaxed);
    pool->reports->case_started(index);
    const auto isolation = pool->settings->isolation;
    std::optional<std::string> entry;
    if (isolation) entry = registry_entry(pool->cases, index);
    lock.unlock();
    running_case() = static_cast<std::int64_t>(index);
    CaseResult result = isolation ? run_isolated(descriptor, index, entry, *isolation, self->child)
                                  : execute(descriptor, index);
    running_case() = -1;
    lock.lock();
    if (self->abandoned || !pool->open) return;
    self->index.reset();
    release(*self);
    count(*pool, result);
  }
  ++pool->idle_exits;
  shared->changed.notify_all();
}

class Scheduler {
 public:
  Scheduler(std::span<const CaseDescriptor> cases, RunOrder& order,
            const ScheduleSettings& settings, Reports& reports, std::shared_ptr<Shared> shared)
      : settings_(settings),
        limit_(std::max<std::size_t>(settings.threads, 1)),
        shared_(std::move(shared)),
        pool_(std::make_shared<Pool>()) {
    pool_->cases = cases;
    pool_->order = &order;
    pool_->reports = &reports;
    pool_->settings = &settings;
    auto& record = *settings.record;
    for (std::size_t i = record.slot_count; i-- > 0;) free_slots_.push_back(&record.slots[i]);
    // A child run by --isolate is killed at its time limit by its worker;
    // a case on a thread can only be abandoned.
    if (settings.timeout_seconds && !settings.isolation) {
      time_limit_ = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(*settings.timeout_seconds));
    }
    workers_.reserve(limit_);
  }

  // Should anything escape the loop, the workers still running are let go
  // rather than destroyed while joinable.
  ~Scheduler() {
    for (auto& w : workers_) {
      if (w.thread.joinable()) w.thread.detach();
    }
  }

  ScheduleResult run() {
    const auto start = Clock::now();
    settings_.record->started.store(ticks(start), std::memory_order_relaxed);
    std::unique_lock lock(shared_->mutex);
    const std::uint64_t cases = pool_->order->remaining();
    while (workers_.size() < std::min<std::uint64_t>(limit_, cases)) {
      if (!start_worker()) break;
    }
    while (true) {
      if (shared_->signal != 0) {
        interrupt();
        break;
      }
      expire();
      if (finished()) break;
      wait(lock);
    }
    pool_->open = false;
    std::vector<Worker> ending;
    ending.swap(workers_);
    lock.unlock();
    for (auto& w : ending) {
      if (w.state->abandoned) {
        w.thread.detach();
      } else {
        w.thread.join();
      }
    }
    lock.lock();
    ScheduleResult result = std::move(pool_->result);
    lock.unlock();
    result.abandoned = abandoned_;
    result.summary.not_run = static_cast<std::size_t>(pool_->order->remaining());
    result.summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
  }

 private:
  struct Worker {
    std::shared_ptr<WorkerState> state;
    std::thread thread;
  };

  // Every worker has ended (abandoned ones aside), and none runs a case.
  bool finished() const {
    std::size_t live = 0;
    for (const auto& w : workers_) {
      if (!w.state->abandoned) ++live;
    }
    return pool_->idle_exits >= live;
  }

  bool start_worker() {
    if (free_slots_.empty()) return false;
    auto state = std::make_shared<WorkerState>();
    state->slot = free_slots_.back();
    try {
      std::thread thread(work, shared_, pool_, state);
      workers_.push_back({std::move(state), std::move(thread)});
      free_slots_.pop_back();
      return true;
    } catch (const std::exception& exception) {
      thread_not_started(exception);
      return false;
    }
  }

  // The worker is let go with its case counted: another may take its slot.
  void abandon(WorkerState& state) {
    state.abandoned = true;
    abandoned_ = true;
    release(state);
    free_slots_.push_back(state.slot);
  }

  // With workers running, the run goes on with as many as it has; with
  // none, it cannot go on at all.
  void thread_not_started(const std::exception& exception) {
    const auto* system_error = dynamic_cast<const std::system_error*>(&exception);
    const std::string reason = system_error ? system_error->code().message() : exception.what();
    if (workers_.empty() || finished()) {
      const auto& order = *pool_->order;
      const std::string name =
          order.done() ? std::string("the cases") : std::string(pool_->cases[order.current()].name);
      pool_->result.error = "could not start a thread to run " + name + ": " + reason;
      return;
    }
    limit_ = workers_.size();
    if (settings_.warn && !warned_of_threads_) {
      settings_.warn("warning: could not start another thread (" + reason +
                     "); the run goes on with fewer threads\n");
    }
    warned_of_threads_ = true;
  }

  // Reports the cases past their time limit as failed, abandons their
  // workers, and starts others in their place.
  void expire() {
    if (!time_limit_) return;
    const auto now = Clock::now();
    std::size_t replaced = 0;
    for (auto& w : workers_) {
      auto& state = *w.state;
      if (state.abandoned || !state.index || now - state.started < *time_limit_) continue;
      CaseResult timed_out;
      timed_out.index = *state.index;
      timed_out.outcome = Outcome::Failed;
      timed_out.failure = FailureKind::Timeout;
      timed_out.failures.push_back(
          {"timed out after " + seconds_text(*settings_.timeout_seconds) + " s", std::nullopt});
      timed_out.seconds = std::chrono::duration<double>(now - state.started).count();
      abandon(state);
      count(*pool_, timed_out);
      ++replaced;
    }
    for (; replaced > 0 && !pool_->order->done() && !pool_->stopping(); --replaced) {
      if (!start_worker()) break;
    }
  }

  // Reports the cases still running when a signal came as interrupted, and
  // stops waiting for them; their processes, under --isolate, are ended.
  void interrupt() {
    pool_->result.summary.signal = shared_->signal;
    settings_.record->signal.store(shared_->signal, std::memory_order_relaxed);
    const auto now = Clock::now();
    for (auto& w : workers_) {
      auto& state = *w.state;
      if (state.abandoned || !state.index) continue;
      if (const pid_t child = state.child.load(); child > 0) ::kill(-child, SIGKILL);
      CaseResult interrupted;
      interrupted.index = *state.index;
      interrupted.outcome = Outcome::Interrupted;
      interrupted.message = "interrupted by " + signal_name(shared_->signal);
      interrupted.seconds = std::chrono::duration<double>(now - state.started).count();
      abandon(state);
      count(*pool_, interrupted);
    }
  }

  void wait(std::unique_lock<std::mutex>& lock) {
    const auto idle = pool_->idle_exits;
    const auto changed = [&] { return pool_->idle_exits != idle || shared_->signal != 0; };
    std::optional<Clock::time_point> earliest;
    if (time_limit_) {
      for (const auto& w : workers_) {
        if (w.state->abandoned || !w.state->index) continue;
        if (!earliest || w.state->started < *earliest) earliest = w.state->started;
      }
    }
    if (!earliest) {
      // A case that starts now ends its time limit after any running one's;
      // one that starts with none running is seen at the next change.
      if (time_limit_) {
        shared_->changed.wait_for(lock, *time_limit_, changed);
      } else {
        shared_->changed.wait(lock, changed);
      }
      return;
    }
    shared_->changed.wait_until(lock, *earliest + *time_limit_, changed);
  }

  const ScheduleSettings& settings_;
  std::size_t limit_;
  std::optional<Clock::duration> time_limit_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Pool> pool_;
  std::vector<Worker> workers_;
  std::vector<CaseSlot*> free_slots_;  // of the record, for the workers to come
  bool warned_of_threads_ = false;
  bool abandoned_ = false;
};

}  // namespace

RunOrder::RunOrder(std::vector<std::size_t> selection, std::size_t repeat,
                   std::optional<std::uint64_t> seed)
    : selection_(std::move(selection)),
      size_(static_cast<std::uint64_t>(selection_.size()) * repeat) {
  if (seed) engine_.emplace(*seed);
  if (!done()) start_round();
}

void RunOrder::start_round() {
  round_ = selection_;
  if (engine_) std::shuffle(round_.begin(), round_.end(), *engine_);
  position_ = 0;
}

void RunOrder::advance() {
  ++taken_;
  if (++position_ == round_.size() && !done()) start_round();
}

ScheduleResult run_cases(std::span<const CaseDescriptor> cases, RunOrder& order,
                         const ScheduleSettings& settings, Reports& reports,
                         const std::shared_ptr<Shared>& shared) {
  return Scheduler(cases, order, settings, reports, shared).run();
}

}  // namespace vennastrel::harness
