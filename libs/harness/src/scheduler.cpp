#include "scheduler.hpp"

#include <algorithm>
#include <system_error>

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

struct Running {
  std::uint64_t slot;  // position in the run order
  std::size_t index;
  Clock::time_point started;
  std::thread thread;
};

class Scheduler {
 public:
  Scheduler(std::span<const CaseDescriptor> cases, RunOrder& order,
            const ScheduleSettings& settings, Reports& reports, std::shared_ptr<Shared> shared)
      : cases_(cases),
        order_(order),
        settings_(settings),
        limit_(std::max<std::size_t>(settings.threads, 1)),
        reports_(reports),
        shared_(std::move(shared)) {
    // Bounded by kMaxTimeoutSeconds, so the conversion cannot overflow.
    if (settings.timeout_seconds) {
      time_limit_ = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(*settings.timeout_seconds));
    }
    // Reserved, so that recording a started thread cannot throw.
    running_.reserve(limit_);
  }

  // Should anything escape the loop, the threads still running are let go
  // rather than destroyed while joinable.
  ~Scheduler() {
    for (auto& r : running_) {
      if (r.thread.joinable()) r.thread.detach();
    }
  }

  ScheduleResult run() {
    const auto start = Clock::now();
    std::unique_lock lock(shared_->mutex);
    while (true) {
      drain(lock);
      if (shared_->signal != 0) break;
      expire(lock);
      while (!stopping() && !order_.done() && running_.size() < limit_) {
        if (!start_case(lock)) break;
      }
      if (running_.empty() && (order_.done() || stopping())) break;
      wait(lock);
    }
    if (shared_->signal != 0) interrupt(lock);
    lock.unlock();
    result_.summary.not_run = static_cast<std::size_t>(order_.remaining());
    result_.summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return std::move(result_);
  }

 private:
  bool stopping() const {
    return !result_.error.empty() || (settings_.fail_fast && result_.summary.failed > 0);
  }

  void count(const CaseResult& result, std::unique_lock<std::mutex>& lock) {
    switch (result.outcome) {
      case Outcome::Passed:
        ++result_.summary.passed;
        break;
      case Outcome::Failed:
        ++result_.summary.failed;
        break;
      case Outcome::Ignored:
        ++result_.summary.ignored;
        break;
      case Outcome::Interrupted:
        ++result_.summary.interrupted;
        break;
    }
    lock.unlock();
    reports_.case_finished(result);
    lock.lock();
  }

  // Starts the next case, or reports it ignored; false when no thread could be started for it.
  bool start_case(std::unique_lock<std::mutex>& lock) {
    const std::size_t index = order_.current();
    const CaseDescriptor descriptor = cases_[index];
    if (descriptor.ignored && !settings_.run_ignored) {
      order_.advance();
      CaseResult ignored;
      ignored.index = index;
      ignored.outcome = Outcome::Ignored;
      ignored.message = std::string(descriptor.ignore_reason);
      count(ignored, lock);
      return true;
    }
    const std::uint64_t slot = next_slot_;
    auto shared = shared_;
    try {
      // The thread holds its own copy of the descriptor: a case abandoned
      // after its time limit may outlive the registry span the run was given.
      std::thread thread([shared, descriptor, slot, index] {
        CaseResult result = execute(descriptor, index);
        const std::lock_guard guard(shared->mutex);
        shared->finished.emplace_back(slot, std::move(result));
        shared->changed.notify_all();
      });
      running_.push_back({slot, index, Clock::now(), std::move(thread)});
    } catch (const std::exception& exception) {
      thread_not_started(index, exception);
      return false;
    }
    ++next_slot_;
    order_.advance();
    lock.unlock();
    reports_.case_started(index);
    lock.lock();
    return true;
  }

  // With cases running, the run goes on with as many threads as it has;
  // with none, it cannot go on at all.
  void thread_not_started(std::size_t index, const std::exception& exception) {
    const auto* system_error = dynamic_cast<const std::system_error*>(&exception);
    const std::string reason = system_error ? system_error->code().message() : exception.what();
    if (running_.empty()) {
      result_.error =
          "could not start a thread to run " + std::string(cases_[index].name) + ": " + reason;
      return;
    }
    limit_ = running_.size();
    if (settings_.warn && !warned_of_threads_) {
      settings_.warn("warning: could not start another thread (" + reason +
                     "); the run goes on with fewer threads\n");
    }
    warned_of_threads_ = true;
  }

  // Reports the cases that finished; a case already reported as timed out is not reported again.
  void drain(std::unique_lock<std::mutex>& lock) {
    while (!shared_->finished.empty()) {
      const std::uint64_t slot = shared_->finished.front().first;
      CaseResult result = std::move(shared_->finished.front().second);
      shared_->finished.pop_front();
      const auto it = std::find_if(running_.begin(), running_.end(),
                                   [&](const Running& r) { return r.slot == slot; });
      if (it == running_.end()) continue;  // abandoned after its time limit
      it->thread.join();
      running_.erase(it);
      count(result, lock);
    }
  }

  // Reports the cases past their time limit as failed and stops waiting for them.
  void expire(std::unique_lock<std::mutex>& lock) {
    if (!time_limit_) return;
    const auto now = Clock::now();
    for (auto it = running_.begin(); it != running_.end();) {
      if (now - it->started < *time_limit_) {
        ++it;
        continue;
      }
      CaseResult timed_out;
      timed_out.index = it->index;
      timed_out.outcome = Outcome::Failed;
      timed_out.failure = FailureKind::Timeout;
      timed_out.failures.push_back(
          {"timed out after " + seconds_text(*settings_.timeout_seconds) + " s", std::nullopt});
      timed_out.seconds = std::chrono::duration<double>(now - it->started).count();
      it->thread.detach();
      it = running_.erase(it);
      result_.abandoned = true;
      count(timed_out, lock);
    }
  }

  // Reports the cases still running when a signal came as interrupted, and stops waiting for them.
  void interrupt(std::unique_lock<std::mutex>& lock) {
    result_.summary.signal = shared_->signal;
    const auto now = Clock::now();
    std::vector<Running> stopped;
    stopped.swap(running_);
    for (auto& r : stopped) {
      r.thread.detach();
      result_.abandoned = true;
      CaseResult interrupted;
      interrupted.index = r.index;
      interrupted.outcome = Outcome::Interrupted;
      interrupted.message = "interrupted by " + signal_name(result_.summary.signal);
      interrupted.seconds = std::chrono::duration<double>(now - r.started).count();
      count(interrupted, lock);
    }
  }

  void wait(std::unique_lock<std::mutex>& lock) {
    const auto ready = [&] { return !shared_->finished.empty() || shared_->signal != 0; };
    if (!time_limit_ || running_.empty()) {
      shared_->changed.wait(lock, ready);
      return;
    }
    auto earliest = running_.front().started;
    for (const auto& r : running_) earliest = std::min(earliest, r.started);
    shared_->changed.wait_until(lock, earliest + *time_limit_, ready);
  }

  std::span<const CaseDescriptor> cases_;
  RunOrder& order_;
  const ScheduleSettings& settings_;
  std::size_t limit_;
  std::optional<Clock::duration> time_limit_;
  Reports& reports_;
  std::shared_ptr<Shared> shared_;
  std::vector<Running> running_;
  std::uint64_t next_slot_ = 0;
  bool warned_of_threads_ = false;
  ScheduleResult result_;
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

}  // namespace harness
