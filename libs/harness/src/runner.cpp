#include "harness/runner.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "diagnostic/quote.hpp"
#include "execute.hpp"
#include "options.hpp"
#include "report.hpp"

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

bool write_all(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

int report_harness_error(const RunContext& context, std::string_view message) {
  write_all(context.err, message);
  return kFailureStatus;
}

bool matches_filter(std::string_view name, std::string_view filter, bool exact) {
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

struct Selection {
  std::vector<std::size_t> indices;  // registry order
  std::size_t filtered_out = 0;
};

Selection select(std::span<const CaseDescriptor> cases, const Options& options) {
  Selection selection;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto matches = [&](const std::vector<std::string>& filters) {
      return std::any_of(filters.begin(), filters.end(), [&](const std::string& filter) {
        return matches_filter(c.name, filter, options.exact);
      });
    };
    const bool named = options.filters.empty() || matches(options.filters);
    const bool kept = named && !matches(options.skip) && (!options.ignored_only || c.ignored);
    if (kept) {
      selection.indices.push_back(i);
    } else {
      ++selection.filtered_out;
    }
  }
  return selection;
}

std::string empty_selection_warning(const Options& options) {
  std::string text = "warning: no case was selected";
  const auto list = [&](const char* what, const std::vector<std::string>& filters) {
    if (filters.empty()) return;
    text += std::string(", ") + what;
    const char* separator = " ";
    for (const auto& filter : filters) {
      text += separator + diagnostic::quote(filter);
      separator = ", ";
    }
  };
  list(options.exact ? "names" : "filters", options.filters);
  list("skipped", options.skip);
  if (options.ignored_only) text += ", ignored cases only";
  return text + "\n";
}

// What the running cases share with the loop that starts and reports them.
// Held by every case's thread, so that a case abandoned after its time limit
// can still finish safely after the run has returned.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<std::size_t, CaseResult>> finished;  // by slot
};

struct Running {
  std::size_t slot;  // position in the run order
  std::size_t index;
  Clock::time_point started;
  std::thread thread;
};

struct RunResult {
  Summary summary;
  std::vector<CaseResult> results;  // in the order reported
  bool abandoned = false;           // some case still runs past its time limit
};

class Scheduler {
 public:
  Scheduler(std::span<const CaseDescriptor> cases, const Options& options, std::size_t limit,
            Report& report)
      : cases_(cases), options_(options), limit_(limit), report_(report) {}

  RunResult run(const std::vector<std::size_t>& order, std::size_t filtered_out) {
    const auto start = Clock::now();
    result_.summary.filtered_out = filtered_out;
    std::size_t next = 0;
    std::unique_lock lock(shared_->mutex);
    while (true) {
      drain(lock);
      expire(lock);
      const bool stopping = options_.fail_fast && result_.summary.failed > 0;
      while (!stopping && next < order.size() && running_.size() < limit_) {
        start_case(lock, next, order[next]);
        ++next;
        if (options_.fail_fast && result_.summary.failed > 0) break;
      }
      if (running_.empty() && (next == order.size() || stopping)) break;
      wait(lock);
    }
    lock.unlock();
    result_.summary.not_run = order.size() - next;
    result_.summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return std::move(result_);
  }

 private:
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
    }
    result_.results.push_back(result);
    lock.unlock();
    report_.case_finished(result);
    lock.lock();
  }

  void start_case(std::unique_lock<std::mutex>& lock, std::size_t slot, std::size_t index) {
    const CaseDescriptor descriptor = cases_[index];
    if (descriptor.ignored && !options_.ignored_only && !options_.include_ignored) {
      CaseResult ignored;
      ignored.index = index;
      ignored.outcome = Outcome::Ignored;
      ignored.message = std::string(descriptor.ignore_reason);
      count(ignored, lock);
      return;
    }
    lock.unlock();
    report_.case_started(index);
    lock.lock();
    auto shared = shared_;
    // The thread holds its own copy of the descriptor: a case abandoned after
    // its time limit may outlive the registry span the run was given.
    running_.push_back({slot, index, Clock::now(), std::thread([shared, descriptor, slot, index] {
                          CaseResult result = execute(descriptor, index);
                          const std::lock_guard guard(shared->mutex);
                          shared->finished.emplace_back(slot, std::move(result));
                          shared->changed.notify_all();
                        })});
  }

  // Reports the cases that finished; a case already reported as timed out is not reported again.
  void drain(std::unique_lock<std::mutex>& lock) {
    while (!shared_->finished.empty()) {
      const std::size_t slot = shared_->finished.front().first;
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
    if (!options_.timeout_seconds) return;
    const auto limit = std::chrono::duration<double>(*options_.timeout_seconds);
    const auto now = Clock::now();
    for (auto it = running_.begin(); it != running_.end();) {
      if (now - it->started < limit) {
        ++it;
        continue;
      }
      CaseResult timed_out;
      timed_out.index = it->index;
      timed_out.outcome = Outcome::Failed;
      timed_out.failure = FailureKind::Timeout;
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", *options_.timeout_seconds);
      timed_out.message = "timed out after " + std::string(seconds) + " s";
      timed_out.seconds = std::chrono::duration<double>(now - it->started).count();
      it->thread.detach();
      it = running_.erase(it);
      result_.abandoned = true;
      count(timed_out, lock);
    }
  }

  void wait(std::unique_lock<std::mutex>& lock) {
    const auto ready = [&] { return !shared_->finished.empty(); };
    if (!options_.timeout_seconds || running_.empty()) {
      shared_->changed.wait(lock, ready);
      return;
    }
    auto earliest = running_.front().started;
    for (const auto& r : running_) earliest = std::min(earliest, r.started);
    const auto deadline = earliest + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(*options_.timeout_seconds));
    shared_->changed.wait_until(lock, deadline, ready);
  }

  std::span<const CaseDescriptor> cases_;
  const Options& options_;
  std::size_t limit_;
  Report& report_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::vector<Running> running_;
  RunResult result_;
};

struct RunOutcome {
  int status;
  bool abandoned;
};

RunOutcome run_with(std::span<const CaseDescriptor> cases, std::span<const std::string> arguments,
                    const RunContext& context) {
  auto command = options_command();
  auto parsed = parse_options(command, arguments);
  if (!parsed) {
    const auto& error = parsed.error();
    const auto text = cli::plain_text(error.render());
    if (cli::is_display_request(error.kind())) {
      if (write_all(context.out, text)) return {0, false};
      return {report_harness_error(context, "error: could not write the help\n"), false};
    }
    return {report_harness_error(context, text), false};
  }
  const Options& options = *parsed;
  const Selection selection = select(cases, options);
  if (selection.indices.empty() && !cases.empty()) {
    write_all(context.err, empty_selection_warning(options));
  }

  if (options.list) {
    std::string listing;
    for (const auto index : selection.indices) listing.append(cases[index].name).append("\n");
    if (write_all(context.out, listing)) return {0, false};
    return {report_harness_error(context, "error: could not write the list of cases\n"), false};
  }

  std::vector<std::size_t> order;
  order.reserve(selection.indices.size() * options.repeat);
  for (std::size_t round = 0; round < options.repeat; ++round) {
    order.insert(order.end(), selection.indices.begin(), selection.indices.end());
  }
  RunInfo info;
  if (options.shuffle) {
    info.seed = options.shuffle_seed ? *options.shuffle_seed : std::random_device()();
    std::mt19937_64 engine(*info.seed);
    std::shuffle(order.begin(), order.end(), engine);
  }
  const bool color =
      options.color == ColorWhen::Always ||
      (options.color == ColorWhen::Auto && context.out_is_terminal && !context.no_color_requested);
  info.count = order.size();
  info.threads = options.threads > 0 ? options.threads : std::max(1u, context.processors);

  auto report = make_report(options.format, context.out, cases, color);
  report->run_started(info);
  Scheduler scheduler(cases, options, info.threads, *report);
  const RunResult result = scheduler.run(order, selection.filtered_out);
  report->run_finished(result.summary);
  if (!report->flush()) {
    return {report_harness_error(context, "error: could not write the report: " +
                                              std::string(std::strerror(errno)) + "\n"),
            result.abandoned};
  }
  if (options.junit_path && !write_junit(*options.junit_path, command.display_name(), cases,
                                         result.results, result.summary)) {
    return {report_harness_error(context, "error: could not write the JUnit report to " +
                                              diagnostic::quote(*options.junit_path) + "\n"),
            result.abandoned};
  }
  return {result.summary.failed == 0 ? 0 : kFailureStatus, result.abandoned};
}

}  // namespace

RunContext process_context() {
  RunContext context;
  context.out_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  context.no_color_requested = std::getenv("NO_COLOR") != nullptr;
  context.processors = std::max(1u, std::thread::hardware_concurrency());
  return context;
}

int run(std::span<const CaseDescriptor> cases, std::span<const std::string> arguments,
        const RunContext& context) {
  return run_with(cases, arguments, context).status;
}

void test_main(int argc, char** argv, const CaseDescriptor* cases, std::size_t count) {
  const std::vector<std::string> arguments(argv, argv + std::max(argc, 0));
  const auto outcome =
      run_with(std::span<const CaseDescriptor>(cases, count), arguments, process_context());
  if (outcome.abandoned) {
    // A case still runs past its time limit: end now rather than wait for it,
    // and without destroying what it may still be using.
    std::fflush(nullptr);
    std::_Exit(outcome.status == 0 ? kFailureStatus : outcome.status);
  }
  if (outcome.status != 0) std::exit(outcome.status);
}

}  // namespace harness
